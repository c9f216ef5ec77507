#include "tool_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_capture {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A folder of this test process's own, made on first use and removed with the process: test runs
// side by side (other build trees, other checkouts) never share a file.
class ProcessFolder {
 public:
  ProcessFolder() {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / "lavalamp_capture_tests.XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ProcessFolder() {
    std::error_code ignored;
    if (!path_.empty() && getpid() == owner_) std::filesystem::remove_all(path_, ignored);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  pid_t owner_ = getpid();
};

const std::filesystem::path& process_folder() {
  static const ProcessFolder folder;
  if (folder.path().empty()) throw std::runtime_error("no temporary folder for the test");
  return folder.path();
}

std::filesystem::path scratch_folder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return process_folder() / name;
}

}  // namespace

std::string scratch_path(const std::string& name) {
  static std::filesystem::path prepared;
  const std::filesystem::path folder = scratch_folder();
  if (folder != prepared) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    prepared = folder;
  }
  return (folder / name).string();
}

ToolRun run_capture_tool(const std::vector<std::string>& arguments) {
  const std::string out_path = scratch_path("tool.out");
  const std::string err_path = scratch_path("tool.err");
  std::string command = quoted(LAVALAMP_CAPTURE_PATH);
  for (const auto& argument : arguments) command += " " + quoted(argument);
  command += " >" + quoted(out_path) + " 2>" + quoted(err_path) + " </dev/null";
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = file_bytes(out_path);
  run.err = file_bytes(err_path);
  return run;
}

RunningTool::RunningTool(const std::vector<std::string>& arguments, const std::vector<int>& ignored)
    : out_path_(scratch_path("running.out")), err_path_(scratch_path("running.err")) {
  std::vector<std::string> words = {LAVALAMP_CAPTURE_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // An ignored signal stays ignored across exec; ignored here for as long as the spawn takes.
  std::vector<struct sigaction> saved(ignored.size());
  for (std::size_t i = 0; i < ignored.size(); ++i) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(ignored[i], &ignore, &saved[i]);
  }
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  for (std::size_t i = 0; i < ignored.size(); ++i) sigaction(ignored[i], &saved[i], nullptr);
  posix_spawn_file_actions_destroy(&actions);
}

RunningTool::~RunningTool() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void RunningTool::send_signal(int signal_number) {
  if (pid_ > 0) ::kill(pid_, signal_number);
}

std::optional<int> RunningTool::wait_exit(int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::string RunningTool::err() const {
  return file_bytes(err_path_);
}

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool file_exists(const std::string& path) {
  return std::filesystem::exists(path);
}

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace testing_capture
