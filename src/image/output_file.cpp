#include "image/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace image {
namespace {

constexpr int most_links_followed = 40;         // as the kernel allows
constexpr std::size_t longest_name_kept = 200;  // so that ".NAME.XXXXXX" stays a legal name
constexpr off_t first_byte = 1;                 // the file system sets aside a whole block for it

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with every symbolic link at its end followed, as far as the links lead: the name
// that a rename must replace so that the links keep pointing at the picture.
Result<std::string> final_name(const std::string& path) {
  std::string name = path;
  for (int links = 0; links <= most_links_followed; ++links) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
      if (errno == ENOENT) return name;  // to be made, perhaps at the end of a dangling link
      return Failure{std::strerror(errno)};
    }
    if (!S_ISLNK(st.st_mode)) return name;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
      return Failure{std::strerror(length < 0 ? errno : ENAMETOOLONG)};
    }
    const std::string leads_to(target, static_cast<std::size_t>(length));
    name = leads_to.starts_with('/') ? leads_to : folder_of(name) + "/" + leads_to;
  }
  return Failure{std::strerror(ELOOP)};
}

std::string random_suffix() {
  static constexpr char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device source;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix.push_back(letters[source() % (sizeof letters - 1)]);
  return suffix;
}

const char* kind_refused(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISBLK(mode)) return "it is a block device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is not a file";
}

}  // namespace

Result<OutputFile> OutputFile::prepare(const std::string& path) {
  if (path == "-") {
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) != 0) {
      return Failure{"standard output is closed"};
    }
    if (::isatty(STDOUT_FILENO)) {
      return Failure{"standard output is a terminal"};
    }
    OutputFile file;
    file.kind_ = Kind::standard_output;
    file.target_ = path;
    file.fd_ = STDOUT_FILENO;
    file.identity_ = Identity::of(st);
    return file;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return written_in_place(path, st);
    if (!S_ISREG(st.st_mode)) {
      return Failure{kind_refused(st.st_mode)};
    }
  } else if (errno != ENOENT) {
    return Failure{std::strerror(errno)};
  }
  return replaced(path);
}

Result<OutputFile> OutputFile::written_in_place(const std::string& path, const struct stat& st) {
  OutputFile file;
  file.kind_ = Kind::in_place;
  file.target_ = path;
  file.identity_ = Identity::of(st);
  if (S_ISFIFO(st.st_mode)) {
    // Opening a FIFO waits for a reader; until the picture is ready, permission must do.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return Failure{std::strerror(errno)};
    }
    return file;
  }
  // A device is opened now, without waiting for a carrier or the like.
  file.fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd_ < 0) {
    return Failure{std::strerror(errno)};
  }
  if (::isatty(file.fd_)) {
    return Failure{"it is a terminal"};
  }
  ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
  return file;
}

Result<OutputFile> OutputFile::replaced(const std::string& path) {
  const Result<std::string> target = final_name(path);
  if (!target) return Failure{target.error()};
  const std::string folder = folder_of(*target);
  const std::string name = name_of(*target);
  if (name.empty() || name == "." || name == "..") {
    return Failure{std::strerror(EISDIR)};
  }

  OutputFile file;
  file.kind_ = Kind::replaced;
  file.target_ = *target;
  struct stat existing {};
  if (::lstat(target->c_str(), &existing) == 0) {
    struct stat named {};
    // Only a name in some folder can be renamed over; a file reached through a link with no
    // such name (one already deleted, say) cannot be replaced.
    if (!S_ISREG(existing.st_mode) || ::stat(path.c_str(), &named) != 0 ||
        named.st_dev != existing.st_dev || named.st_ino != existing.st_ino) {
      return Failure{"it names no file in a folder that can be replaced"};
    }
    // The folder would let the picture be renamed over a file its user may not write; a file
    // that could not be rewritten is not replaced either.
    if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
      return Failure{std::strerror(errno)};
    }
    // In a folder with the sticky bit only the file's owner, the folder's or root may rename
    // over it, which the rename would find out only once the picture is made.
    struct stat parent {};
    const uid_t user = ::geteuid();
    if (::stat(folder.c_str(), &parent) == 0 && (parent.st_mode & S_ISVTX) && user != 0 &&
        user != existing.st_uid && user != parent.st_uid) {
      return Failure{std::strerror(EPERM)};
    }
    file.identity_ = Identity::of(existing);
  } else {
    // The path reaches a file that its final name does not: one already deleted, reached
    // through a descriptor's link. Its link's text is no name to make a file under either.
    struct stat reached {};
    if (::stat(path.c_str(), &reached) == 0) {
      return Failure{"it names no file in a folder that can be replaced"};
    }
    char real_folder[PATH_MAX];
    if (!::realpath(folder.c_str(), real_folder)) {
      return Failure{std::strerror(errno)};
    }
    file.identity_.new_name = std::string(real_folder) + "/" + name;
  }
  const bool exists = file.identity_.exists;

  // The name is kept for removal only once this run has made the file.
  for (int attempt = 0; attempt < 100 && file.fd_ < 0; ++attempt) {
    std::string temporary =
        folder + "/." + name.substr(0, longest_name_kept) + "." + random_suffix();
    // A new picture gets the mode a new file gets here; a replacement starts private and takes
    // the mode of the file it replaces before anything is written.
    file.fd_ =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (file.fd_ >= 0) {
      file.temporary_ = std::move(temporary);
    } else if (errno != EEXIST) {
      return Failure{std::strerror(errno)};
    }
  }
  if (file.fd_ < 0) {
    return Failure{std::strerror(EEXIST)};
  }
  if (exists) {
    if (::fchown(file.fd_, existing.st_uid, existing.st_gid) != 0) {
      // Not permitted to give the file away: it stays ours, as a rewritten file would not.
    }
    if (::fchmod(file.fd_, existing.st_mode & 07777) != 0) {
      return Failure{std::strerror(errno)};
    }
  }
  // A file system with no room left at all is known now too: a first block is taken and given
  // back. (Where blocks cannot be set aside, the writing finds out.)
  const int room = ::posix_fallocate(file.fd_, 0, first_byte);
  if (room == ENOSPC || room == EDQUOT) {
    return Failure{std::strerror(room)};
  }
  if (room == 0 && ::ftruncate(file.fd_, 0) != 0) {
    return Failure{std::strerror(errno)};
  }
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : kind_(other.kind_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(other.fd_),
      identity_(std::move(other.identity_)) {
  other.fd_ = -1;
  other.temporary_.clear();
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && kind_ != Kind::standard_output) ::close(fd_);
  remove_temporary();
}

bool OutputFile::same_file_as(const OutputFile& other) const {
  return identity_ == other.identity_;
}

bool OutputFile::reaches_standard_output() const {
  if (kind_ == Kind::standard_output) return true;
  struct stat out {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && identity_ == Identity::of(out);
}

Result<int> OutputFile::open_for_writing() {
  if (fd_ < 0 && kind_ == Kind::in_place) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return Failure{std::strerror(errno)};
  }
  return fd_;
}

Result<> OutputFile::finish() {
  if (fd_ < 0 || kind_ == Kind::standard_output) return {};
  const int flushed = kind_ != Kind::replaced || ::fsync(fd_) == 0 ? 0 : errno;
  const int closed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (flushed != 0 || closed != 0) return Failure{std::strerror(flushed != 0 ? flushed : closed)};
  return {};
}

Result<> OutputFile::commit() {
  if (kind_ != Kind::replaced) return {};
  if (Result<> finished = finish(); !finished) return finished;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Failure{std::strerror(errno)};
  temporary_.clear();  // it is the target now
  // The rename itself on disk too, as far as the folder lets itself be flushed.
  const int folder = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

void OutputFile::remove_temporary() const noexcept {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

}  // namespace image
