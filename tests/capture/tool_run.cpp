#include "tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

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

std::filesystem::path scratch_folder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return std::filesystem::path(::testing::TempDir()) / "lavalamp_capture_tests" / name;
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
