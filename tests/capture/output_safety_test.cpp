// lavalamp-capture against outputs that cannot take a picture, or that are no plain file: each
// case in a folder of the test's own, which must hold afterwards exactly what it held before,
// unchanged, apart from what the case says the run makes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "decoded_pictures.h"
#include "folder_snapshot.h"
#include "tool_run.h"

namespace {

using testing_capture::differences;
using testing_capture::FolderSnapshot;
using testing_capture::snapshot;

const std::vector<std::string> answers = {"--points", "3",      "--bandwidth",
                                          "8",        "--time", "1700000000"};

std::vector<std::string> with_answers(std::vector<std::string> more) {
  std::vector<std::string> arguments = answers;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

void write_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

bool running_as_root() {
  return ::geteuid() == 0;
}

// A folder of the test's own.
std::string make_folder(const std::string& name) {
  const std::string folder = testing_capture::scratch_path(name);
  std::filesystem::create_directories(folder);
  return folder;
}

// A small tmpfs mounted on a folder of the test's own, taken down at the end. Only root may
// mount; elsewhere, and where even root may not (some containers), mounted() is false.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& folder, const char* options) : folder_(folder) {
    mounted_ = ::mount("lavalamp-test", folder.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  bool make_read_only() {
    return ::mount("lavalamp-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  const std::string& why() const { return why_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};

// The PNG these answers give after two steps, as a plain file holds it.
std::string reference_png() {
  const std::string path = testing_capture::scratch_path("reference.png");
  EXPECT_EQ(
      testing_capture::run_capture_tool(with_answers({"--steps", "2", "--png", path})).exit_status,
      0);
  const std::string bytes = testing_capture::file_bytes(path);
  std::filesystem::remove(path);
  return bytes;
}

TEST(OutputSafety, AFolderThatCannotBeWrittenIsToldBeforeTheRunAndKeepsItsFiles) {
  const std::string folder = make_folder("locked");
  // Permission bits do not stop root; a read-only mount does.
  std::optional<SmallTmpfs> read_only;
  if (running_as_root()) {
    read_only.emplace(folder, "size=64k");
    if (!read_only->mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << read_only->why();
  }
  write_file(folder + "/lamp.png", "an older picture");
  if (running_as_root()) {
    ASSERT_TRUE(read_only->make_read_only()) << std::strerror(errno);
  } else {
    ::chmod(folder.c_str(), 0555);
  }
  const FolderSnapshot before = snapshot(folder);
  const char* const why = running_as_root() ? "Read-only file system" : "Permission denied";
  for (const char* name : {"lamp.png", "new.png"}) {
    const std::string path = folder + "/" + name;
    const auto run = testing_capture::run_capture_tool(with_answers({"--png", path}));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + path + ": " + why + "\n");
    EXPECT_EQ(run.out, "") << "refused before the run, which would say its time";
  }
  EXPECT_EQ(differences(before, snapshot(folder)), "");
  if (!running_as_root()) ::chmod(folder.c_str(), 0755);
}

constexpr uid_t nobody = 65534;  // Debian's nobody and nogroup

// The tool run as the unprivileged user nobody (from root, by setpriv), its output and errors.
testing_capture::ToolRun run_as_nobody(const std::vector<std::string>& arguments) {
  const std::string out = testing_capture::scratch_path("nobody_out.txt");
  const std::string err = testing_capture::scratch_path("nobody_err.txt");
  std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                        std::string(LAVALAMP_CAPTURE_PATH) + "'";
  for (const std::string& word : arguments) command += " '" + word + "'";
  const int status = std::system((command + " >'" + out + "' 2>'" + err + "' </dev/null").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing_capture::file_bytes(out),
          testing_capture::file_bytes(err)};
}

// A folder of the test's own that nobody can reach: the test's folder and this process's, which
// hold it, opened to others, and nothing above them.
std::string make_folder_for_nobody(const std::string& name, mode_t mode) {
  const std::string folder = make_folder(name);
  const std::filesystem::path own = std::filesystem::path(folder).parent_path();
  EXPECT_TRUE(own.parent_path().filename().string().starts_with("lavalamp_capture_tests."));
  for (const auto& made : {own, own.parent_path()}) ::chmod(made.c_str(), 0755);
  ::chmod(folder.c_str(), mode);
  return folder;
}

bool can_run_as_nobody() {
  return running_as_root() && std::system("command -v setpriv >/dev/null") == 0;
}

// A file its user may not write is not replaced behind its back, though its folder would let a
// new file be renamed over it. Run as nobody in a folder of nobody's, the files root's.
TEST(OutputSafety, AFileThatCannotBeWrittenIsToldBeforeTheRunAndKept) {
  const bool as_nobody = can_run_as_nobody();
  if (running_as_root() && !as_nobody) GTEST_SKIP() << "root may write any file; no setpriv";
  const std::string folder =
      as_nobody ? make_folder_for_nobody("read_only_file", 0755) : make_folder("read_only_file");
  if (as_nobody) {
    ASSERT_EQ(::chown(folder.c_str(), nobody, nobody), 0);
  }
  write_file(folder + "/lamp.png", "an older picture", 0444);
  write_file(folder + "/lamp.gif", "an older animation", 0444);
  const FolderSnapshot before = snapshot(folder);
  for (const char* option : {"--png", "--gif"}) {
    const std::string path = folder + (option == std::string("--png") ? "/lamp.png" : "/lamp.gif");
    const auto run = as_nobody ? run_as_nobody(with_answers({option, path}))
                               : testing_capture::run_capture_tool(with_answers({option, path}));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + path + ": Permission denied\n");
    EXPECT_EQ(run.out, "") << "refused before the run, which would say its time";
  }
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

// In a folder with the sticky bit (as /tmp), only the file's owner or the folder's may rename
// over it: another user's file, writable or not, is refused before the painting, not after it.
TEST(OutputSafety, AnotherUsersFileInAStickyFolderIsToldBeforeTheRun) {
  if (!can_run_as_nobody()) GTEST_SKIP() << "only root makes a file for another user (setpriv)";
  const std::string folder = make_folder_for_nobody("sticky", 01777);
  const std::string path = folder + "/lamp.png";
  write_file(path, "root's picture", 0666);
  const FolderSnapshot before = snapshot(folder);
  const auto run = run_as_nobody(with_answers({"--steps", "2", "--png", path}));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + path + ": Operation not permitted\n");
  EXPECT_EQ(run.out, "") << "refused before the run, which would say its time";
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

// A file whose name is gone, reached through a descriptor's link in /proc, has no name in a
// folder to be renamed over: refused, and no file made under the link's text ("NAME (deleted)").
TEST(OutputSafety, AFileWhoseNameIsGoneIsRefusedAndNothingIsMade) {
  const std::string folder = make_folder("deleted");
  const std::string path = folder + "/lamp.png";
  write_file(path, "a picture whose name goes");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::unlink(path.c_str());
  const FolderSnapshot before = snapshot(folder);
  const std::string link = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
  const auto run = testing_capture::run_capture_tool(with_answers({"--png", link}));
  ::close(fd);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + link +
                         ": it names no file in a folder that can be replaced\n");
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

TEST(OutputSafety, AMissingFolderOrADirectoryIsToldBeforeTheRun) {
  const std::string folder = make_folder("plain");
  std::filesystem::create_directory(folder + "/lamp.png");
  const FolderSnapshot before = snapshot(folder);
  for (const auto& [path, why] :
       {std::pair{folder + "/missing/lamp.png", "No such file or directory"},
        std::pair{folder + "/lamp.png", "Is a directory"},
        std::pair{folder + "/lamp.png/", "Is a directory"}}) {
    const auto run = testing_capture::run_capture_tool(with_answers({"--gif", path}));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + path + ": " + why + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

TEST(OutputSafety, AFifoIsWrittenInPlaceAndStaysAFifo) {
  const std::string folder = make_folder("fifo");
  const std::string fifo = folder + "/lamp.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0640), 0) << std::strerror(errno);
  const FolderSnapshot before = snapshot(folder);
  std::string received;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
    ::close(fd);
  });
  const auto run = testing_capture::run_capture_tool(with_answers({"--steps", "2", "--png", fifo}));
  // Had the tool never opened the FIFO, the reader would wait for ever: open it, to let it go.
  const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (unblock >= 0) ::close(unblock);
  reader.join();
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(differences(before, snapshot(folder)), "");
  EXPECT_EQ(received, reference_png());
}

struct DeviceCase {
  const char* name;
  unsigned major, minor;  // the kernel's numbers for the device
  int exit_status;
  const char* err;  // after "cannot write PATH: ", or "" when it succeeds
};

void PrintTo(const DeviceCase& device, std::ostream* out) {
  *out << device.name;
}

class DeviceNode : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceNode, IsWrittenInPlaceAndNeverRemoved) {
  if (!running_as_root()) GTEST_SKIP() << "only root makes device nodes";
  const DeviceCase& device = GetParam();
  const std::string folder = make_folder("devices");
  const std::string node = folder + "/" + device.name;
  if (::mknod(node.c_str(), S_IFCHR | 0620, makedev(device.major, device.minor)) != 0) {
    GTEST_SKIP() << "mknod: " << std::strerror(errno);
  }
  const FolderSnapshot before = snapshot(folder);
  const auto run = testing_capture::run_capture_tool(with_answers({"--steps", "2", "--png", node}));
  EXPECT_EQ(run.exit_status, device.exit_status);
  EXPECT_EQ(run.err,
            *device.err ? "lavalamp-capture: cannot write " + node + ": " + device.err + "\n" : "");
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceNode,
                         ::testing::Values(DeviceCase{"full", 1, 7, 1, "No space left on device"},
                                           DeviceCase{"null", 1, 3, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputSafety, ALinkIsFollowedAndItsFileReplacedWithItsMode) {
  const std::string folder = make_folder("links");
  write_file(folder + "/picture.png", "an older picture", 0640);
  std::filesystem::create_symlink("picture.png", folder + "/link.png");
  std::filesystem::create_symlink("made.png", folder + "/dangling.png");
  FolderSnapshot expected = snapshot(folder);

  for (const char* link : {"link.png", "dangling.png"}) {
    const auto run = testing_capture::run_capture_tool(
        with_answers({"--steps", "2", "--png", folder + "/" + link}));
    EXPECT_EQ(run.exit_status, 0) << run.err;
  }
  const std::string png = reference_png();
  expected["picture.png"].bytes = png;
  expected["made.png"] = {'f', 0666u & ~testing_capture::current_umask(), png, 0};
  EXPECT_EQ(differences(expected, snapshot(folder)), "");
}

TEST(OutputSafety, ANewFileGetsTheModeOfANewFile) {
  const std::string folder = make_folder("modes");
  const mode_t before = ::umask(027);
  const std::string path = folder + "/lamp.png";
  const auto run = testing_capture::run_capture_tool(with_answers({"--steps", "0", "--png", path}));
  ::umask(before);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(OutputSafety, AFullFileSystemKeepsTheFileAsItWas) {
  const std::string folder = make_folder("full");
  SmallTmpfs tmpfs(folder, "size=64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << tmpfs.why();
  write_file(folder + "/lamp.gif", "an older animation");
  const FolderSnapshot before = snapshot(folder);
  const std::string path = folder + "/lamp.gif";
  const auto run = testing_capture::run_capture_tool(with_answers({"--gif", path}));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + path + ": No space left on device\n");
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

// A file system with no room at all is known before the painting, for a new file and for one
// to be replaced alike.
TEST(OutputSafety, AFileSystemWithNoRoomLeftIsToldBeforeTheRun) {
  const std::string folder = make_folder("no_room");
  SmallTmpfs tmpfs(folder, "size=64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << tmpfs.why();
  write_file(folder + "/lamp.png", "an older picture");
  {
    std::ofstream filler(folder + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()).flush(); ++i) {
    }
  }
  const FolderSnapshot before = snapshot(folder);
  for (const char* name : {"lamp.png", "new.png"}) {
    const std::string path = folder + "/" + name;
    const auto run = testing_capture::run_capture_tool(with_answers({"--png", path}));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + path + ": No space left on device\n");
    EXPECT_EQ(run.out, "") << "refused before the run, which would say its time";
  }
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

// A run that fails leaves both files as they were, also the one whose picture was whole: the
// small PNG fits where the long GIF does not.
TEST(OutputSafety, APictureThatCannotBeWrittenKeepsTheOtherFromReplacingItsFile) {
  const std::string folder = make_folder("full_for_one");
  SmallTmpfs tmpfs(folder, "size=64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << tmpfs.why();
  write_file(folder + "/lamp.png", "an older picture");
  const FolderSnapshot before = snapshot(folder);
  const std::string gif = folder + "/lamp.gif";
  for (const char* png : {"lamp.png", "new.png"}) {
    const auto run = testing_capture::run_capture_tool(
        with_answers({"--png", folder + "/" + png, "--gif", gif}));
    EXPECT_EQ(run.exit_status, 1) << png;
    EXPECT_EQ(run.err, "lavalamp-capture: cannot write " + gif + ": No space left on device\n");
    EXPECT_EQ(differences(before, snapshot(folder)), "") << png;
  }
}

struct OneFileCase {
  const char* name;
  const char* png;  // in the test's folder
  const char* gif;
  bool png_exists;  // lamp.png is there before, with link.png to it
};

void PrintTo(const OneFileCase& c, std::ostream* out) {
  *out << c.name;
}

class OneFileByTwoNames : public ::testing::TestWithParam<OneFileCase> {};

TEST_P(OneFileByTwoNames, IsRefusedAndNothingIsWritten) {
  const OneFileCase& c = GetParam();
  const std::string folder = make_folder("names");
  if (c.png_exists) {
    write_file(folder + "/lamp.png", "an older picture");
    std::filesystem::create_symlink("lamp.png", folder + "/link.png");
    std::filesystem::create_hard_link(folder + "/lamp.png", folder + "/hard.png");
  }
  const FolderSnapshot before = snapshot(folder);
  const auto run = testing_capture::run_capture_tool(
      with_answers({"--png", folder + "/" + c.png, "--gif", folder + "/" + c.gif}));
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.err, "lavalamp-capture: --png and --gif name the same file\n");
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Names, OneFileByTwoNames,
    ::testing::Values(OneFileCase{"dot_slash", "lamp.png", "./lamp.png", false},
                      OneFileCase{"through_its_folder", "lamp.png", "../names/lamp.png", false},
                      OneFileCase{"link", "lamp.png", "link.png", true},
                      OneFileCase{"hard_link", "hard.png", "lamp.png", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputSafety, DashIsStandardOutputAndTheTimeGoesToStandardError) {
  const auto run = testing_capture::run_capture_tool(with_answers({"--steps", "2", "--png", "-"}));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "time: 1700000000\n");
  EXPECT_EQ(run.out, reference_png());
}

// Started with standard output closed, the tool's own descriptors take its number: "-" must be
// refused before the run.
TEST(OutputSafety, ClosedStandardOutputIsNoPlaceForAPicture) {
  const std::string err = testing_capture::scratch_path("err.txt");
  std::string command = std::string("'") + LAVALAMP_CAPTURE_PATH + "'";
  for (const std::string& word : with_answers({"--steps", "2", "--png", "-"})) {
    command += " '" + word + "'";
  }
  const int status = std::system((command + " >&- 2>'" + err + "' </dev/null").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(testing_capture::file_bytes(err),
            "lavalamp-capture: cannot write -: standard output is closed\n");
}

struct TimeLineCase {
  const char* name;
  const char* png;     // --png: "-", or a file in the test's folder
  const char* output;  // standard output: a shell redirection; PIPE: a pipe nobody reads
  const char* error;   // standard error: the same; FILE: a file to read back
  const char* told;    // what standard error says, when it is that file
};

void PrintTo(const TimeLineCase& c, std::ostream* out) {
  *out << c.name;
}

class TimeLineUnwritable : public ::testing::TestWithParam<TimeLineCase> {};

// The time line is what makes a picture again: when it cannot be written the run fails before
// it starts, with one line saying why, and every file stays as it was.
TEST_P(TimeLineUnwritable, FailsTheRunAndLeavesEveryFileAsItWas) {
  const TimeLineCase& c = GetParam();
  const std::string folder = make_folder("outputs");
  write_file(folder + "/lamp.png", "an older picture");
  write_file(folder + "/lamp.gif", "an older animation");
  const std::string out = testing_capture::scratch_path("out.txt");
  const std::string err = testing_capture::scratch_path("err.txt");
  const FolderSnapshot before = snapshot(folder);

  int pipe_ends[2] = {-1, -1};
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);  // nobody reads: a write fails with EPIPE
  const auto redirection = [&](const std::string& given, const std::string& file) {
    if (given == "PIPE") return ">&" + std::to_string(pipe_ends[1]);
    if (given == "FILE") return ">'" + file + "'";
    return given;
  };
  const std::string png = c.png == std::string("-") ? "-" : folder + "/" + c.png;
  std::string command = std::string("'") + LAVALAMP_CAPTURE_PATH + "'";
  for (const std::string& word : with_answers({"--png", png, "--gif", folder + "/lamp.gif"})) {
    command += " '" + word + "'";
  }
  command += " " + redirection(c.output, out) + " 2" + redirection(c.error, err) + " </dev/null";
  const int status = std::system(command.c_str());
  ::close(pipe_ends[1]);

  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  if (c.told) {
    EXPECT_EQ(testing_capture::file_bytes(err), c.told);
  }
  if (c.output == std::string("FILE")) {
    EXPECT_EQ(testing_capture::file_bytes(out), "") << "no picture before the time is told";
  }
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, TimeLineUnwritable,
    ::testing::Values(
        TimeLineCase{"full", "lamp.png", ">/dev/full", "FILE",
                     "lavalamp-capture: cannot write \"time: 1700000000\" to standard output: No "
                     "space left on device\n"},
        TimeLineCase{"closed", "lamp.png", ">&-", "FILE",
                     "lavalamp-capture: cannot write \"time: 1700000000\" to standard output: "
                     "standard output is closed\n"},
        TimeLineCase{"nobody_reads", "new.png", "PIPE", "FILE",
                     "lavalamp-capture: cannot write \"time: 1700000000\" to standard output: "
                     "Broken pipe\n"},
        TimeLineCase{"on_standard_error_when_the_picture_is_on_standard_output", "-", "FILE",
                     ">/dev/full", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  int signal_number;
  bool while_writing;  // false: while the field is painted
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalDuringARun : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringARun, EndsWith128PlusTheSignalAndLeavesNothingBehind) {
  const SignalCase& c = GetParam();
  const std::string folder = make_folder("signalled");
  const std::string path = folder + "/lamp.gif";
  write_file(path, "an older animation");
  const FolderSnapshot before = snapshot(folder);
  // Many points paint for many seconds; a long, large GIF takes seconds to write.
  testing_capture::RunningTool tool(
      c.while_writing
          ? std::vector<std::string>{"--points", "10", "--bandwidth", "8", "--time", "1", "--steps",
                                     "3000", "--scale", "3", "--gif", path}
          : std::vector<std::string>{"--points", "7281", "--bandwidth", "8", "--gif", path});
  // The picture's temporary file comes at once; once the GIF is being written, it grows.
  bool reached = false;
  for (int tries = 0; tries < 2000 && !reached; ++tries) {
    for (const auto& [name, entry] : snapshot(folder)) {
      reached = reached || (!before.contains(name) && (!c.while_writing || !entry.bytes.empty()));
    }
    if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(reached) << tool.err();
  tool.send_signal(c.signal_number);
  EXPECT_EQ(tool.wait_exit(30), 128 + c.signal_number) << tool.err();
  EXPECT_EQ(differences(before, snapshot(folder)), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringARun,
                         ::testing::Values(SignalCase{"interrupt_while_painting", SIGINT, false},
                                           SignalCase{"terminate_while_painting", SIGTERM, false},
                                           SignalCase{"hang_up_while_painting", SIGHUP, false},
                                           SignalCase{"interrupt_while_writing", SIGINT, true},
                                           SignalCase{"terminate_while_writing", SIGTERM, true},
                                           SignalCase{"hang_up_while_writing", SIGHUP, true},
                                           SignalCase{"quit_while_writing", SIGQUIT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started as `nohup` starts a command, the tool keeps the hang-up ignored and finishes its work.
TEST(SignalIgnoredAtStart, StaysIgnored) {
  const std::string folder = make_folder("ignored");
  const std::string path = folder + "/lamp.gif";
  testing_capture::RunningTool tool({"--points", "10", "--bandwidth", "8", "--time", "1", "--steps",
                                     "600", "--scale", "2", "--gif", path},
                                    {SIGHUP});
  bool begun = false;
  for (int tries = 0; tries < 2000 && !begun; ++tries) {
    begun = !snapshot(folder).empty();
    if (!begun) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(begun) << tool.err();
  tool.send_signal(SIGHUP);
  // The whole run, long enough that the signal comes in the middle of it: under the sanitizers
  // on a busy machine that can take minutes. The wait ends with the tool.
  EXPECT_EQ(tool.wait_exit(300), 0) << tool.err();
  EXPECT_TRUE(testing_capture::file_exists(path));
}

}  // namespace
