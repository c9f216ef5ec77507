// Runs the built lavalamp-capture as a user would, and a scratch folder for its files.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_capture {

struct ToolRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};

ToolRun run_capture_tool(const std::vector<std::string>& arguments);

// The tool started and left running, for a test to signal it; its standard output and error go
// to files in the test's folder. Killed at the end if it still runs.
class RunningTool {
 public:
  // `ignored`: signals the tool starts with ignored, as `nohup` starts a command.
  explicit RunningTool(const std::vector<std::string>& arguments,
                       const std::vector<int>& ignored = {});
  ~RunningTool();
  RunningTool(const RunningTool&) = delete;
  RunningTool& operator=(const RunningTool&) = delete;

  void send_signal(int signal_number);
  // How it ended: its exit status, or nullopt when a signal killed it or it ran past the timeout.
  std::optional<int> wait_exit(int timeout_seconds);
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::string out_path_;
  std::string err_path_;
};

// A path in a folder of this test's own, which starts out empty.
std::string scratch_path(const std::string& name);

bool file_exists(const std::string& path);
// The process's file mode creation mask.
mode_t current_umask();
std::string file_bytes(const std::string& path);

}  // namespace testing_capture
