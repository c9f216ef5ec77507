#include "folder_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_capture {
namespace {

char kind_of(mode_t mode) {
  if (S_ISREG(mode)) return 'f';
  if (S_ISDIR(mode)) return 'd';
  if (S_ISLNK(mode)) return 'l';
  if (S_ISFIFO(mode)) return 'p';
  if (S_ISCHR(mode)) return 'c';
  if (S_ISBLK(mode)) return 'b';
  if (S_ISSOCK(mode)) return 's';
  return '?';
}

std::string described(const FolderEntry& entry) {
  std::ostringstream text;
  text << entry.kind << " mode " << std::oct << entry.mode << std::dec << ", " << entry.bytes.size()
       << " bytes";
  return text.str();
}

}  // namespace

FolderSnapshot snapshot(const std::string& folder) {
  FolderSnapshot entries;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string path = item.path().string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    FolderEntry entry;
    entry.kind = kind_of(st.st_mode);
    entry.mode = st.st_mode & 07777;
    if (entry.kind == 'f') {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      entry.bytes = bytes.str();
    } else if (entry.kind == 'l') {
      char target[PATH_MAX];
      const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
      if (length > 0) entry.bytes.assign(target, static_cast<std::size_t>(length));
    } else if (entry.kind == 'c' || entry.kind == 'b') {
      entry.device = st.st_rdev;
    }
    entries[item.path().filename().string()] = entry;
  }
  return entries;
}

std::string differences(const FolderSnapshot& before, const FolderSnapshot& after) {
  std::string text;
  for (const auto& [name, entry] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      text += name + ": gone\n";
    } else if (!(now->second == entry)) {
      text += name + ": was " + described(entry) + ", is " + described(now->second) + "\n";
    }
  }
  for (const auto& [name, entry] : after) {
    if (!before.contains(name)) text += name + ": new, " + described(entry) + "\n";
  }
  return text;
}

}  // namespace testing_capture
