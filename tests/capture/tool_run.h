// Runs the built lavalamp-capture as a user would, and a scratch folder for its files.
#pragma once

#include <string>
#include <vector>

namespace testing_capture {

struct ToolRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};

ToolRun run_capture_tool(const std::vector<std::string>& arguments);

// A path in a folder of this test's own, which starts out empty.
std::string scratch_path(const std::string& name);

bool file_exists(const std::string& path);
std::string file_bytes(const std::string& path);

}  // namespace testing_capture
