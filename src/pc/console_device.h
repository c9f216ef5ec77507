// What stands behind DOS handles 0, 1 and 2: the host's own standard streams for a real run, or a
// scripted console for tests and the capture tool.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace pc {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // At most `size` bytes of input; a terminal gives one line at a time. 0 at end of input.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Writes to handle 1 or 2; gives the number of bytes written (fewer on failure).
  virtual std::size_t write(int handle, const char* bytes, std::size_t size) = 0;
  virtual bool is_character_device(int handle) const = 0;
  // Whether the host's terminal, as far as this console wrote to it or echoed what was typed
  // there, has its cursor at the start of a line: false after a prompt, or while a line is read.
  // True for a console that shows nothing there. Safe from any thread.
  virtual bool at_line_start() const { return true; }
  // The host's shell wrote to the terminal while this job was stopped: its report of the stop,
  // its prompt and the command that continued the job, each line ended.
  virtual void shell_ended_the_line() {}
};

// The host's file descriptors 0, 1 and 2.
class HostConsole final : public ConsoleDevice {
 public:
  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t write(int handle, const char* bytes, std::size_t size) override;
  bool is_character_device(int handle) const override;
  bool at_line_start() const override;
  void shell_ended_the_line() override { line_open_ = false; }

 private:
  std::atomic<bool> line_open_{false};  // the last byte shown on the terminal was not a line end
  std::atomic<bool> reading_{false};    // a read waits: what is typed is echoed after the prompt
};

// Input from a string, delivered a line at a time as a terminal would (or, said to be no
// terminal, as a file would be); output collected.
class ScriptedConsole final : public ConsoleDevice {
 public:
  explicit ScriptedConsole(std::string input = {}, bool output_is_terminal = false,
                           bool input_is_terminal = true)
      : input_(std::move(input)),
        output_is_terminal_(output_is_terminal),
        input_is_terminal_(input_is_terminal) {}

  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t write(int handle, const char* bytes, std::size_t size) override;
  bool is_character_device(int handle) const override;

  const std::string& output() const { return output_; }
  const std::string& errors() const { return errors_; }
  int reads() const { return reads_; }
  // How many write calls reached handle 1: shows where the runtime flushed.
  int output_writes() const { return output_writes_; }

 private:
  std::string input_;
  std::size_t input_pos_ = 0;
  bool output_is_terminal_;
  bool input_is_terminal_;
  std::string output_;
  std::string errors_;
  int reads_ = 0;
  int output_writes_ = 0;
};

}  // namespace pc
