// What a folder holds, entry by entry, so that a test can tell a run left it exactly as it was.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace testing_capture {

struct FolderEntry {
  char kind = '?';    // 'f' file, 'd' folder, 'l' link, 'p' FIFO, 'c' character device, ...
  unsigned mode = 0;  // the permission bits
  std::string bytes;  // a file's bytes, a link's target
  dev_t device = 0;   // a device's number
  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

using FolderSnapshot = std::map<std::string, FolderEntry>;

// The entries directly in `folder`, links not followed.
FolderSnapshot snapshot(const std::string& folder);

// The entries that came, went or changed between two snapshots; empty when none.
std::string differences(const FolderSnapshot& before, const FolderSnapshot& after);

}  // namespace testing_capture
