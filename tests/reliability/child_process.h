// lavalamp started for real, in a pseudo-terminal of the test's own, with its standard error on
// a pipe apart from the screen: what it draws, what it complains of, how it ends.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reliability {

using Millis = std::chrono::milliseconds;

// How a child ended, as waitpid reports it.
struct Ending {
  bool exited = false;  // false: killed by a signal
  int status = 0;       // exit status, or the signal that killed it
};

std::string describe(const Ending& ending);

// The environment of the test run with the terminal front end chosen and no other display: a
// 24-bit colour xterm in a UTF-8 locale.
std::vector<std::string> terminal_environment();
// The environment with `name` set to `value`, or without it when `value` is null.
std::vector<std::string> with_variable(std::vector<std::string> environment,
                                       const std::string& name, const char* value);
// The same with the window front end chosen, on the given X display.
std::vector<std::string> window_environment(const std::string& display);

// How the child is started in the terminal.
enum class Start {
  session_leader,  // in a session of its own, the terminal its controlling terminal
  // A job of a job-control shell's (job_shell.cpp), in the foreground or started with `&`.
  foreground_job,
  background_job,
  // In a session of its own without a controlling terminal (setsid), only its output on the
  // terminal.
  no_controlling_terminal,
};

// A limit the child starts under (setrlimit): RLIMIT_NOFILE for `ulimit -n`, say.
struct ResourceLimit {
  int resource;
  rlim_t soft;
};

struct Launch {
  Start start = Start::session_leader;
  int input_fd = -1;  // standard input; -1: the terminal
  std::vector<std::string> environment = terminal_environment();
  std::vector<ResourceLimit> limits;
};

class TerminalChild {
 public:
  TerminalChild(const std::string& program, int columns, int rows,
                std::vector<std::string> environment = terminal_environment());
  TerminalChild(const std::string& program, int columns, int rows, const Launch& launch);
  ~TerminalChild();  // kills the child if it still runs
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;

  // Answers `question` with `answer` whenever the child asks it, as a terminal answers its
  // reports; in the order asked. A terminal answers DA1 ("ESC [ c") from the start, as every
  // terminal does: as a terminal without sixel or other graphics.
  void answer(std::string question, std::string answer);
  // Answers nothing from now on, not even DA1: a terminal whose far side has gone silent.
  void answer_nothing() { answers_.clear(); }

  // Reads the terminal until `pattern` appears at or after byte `from`; false on the timeout.
  bool wait_for(std::string_view pattern, Millis timeout, std::size_t from = 0);
  // Reads the terminal for this long.
  void pump(Millis duration);
  void type(std::string_view bytes);
  // A new window size, as a terminal emulator sets it, with the window's size in pixels when it
  // reports one; the kernel tells the foreground with SIGWINCH.
  void resize(int columns, int rows, int width_px = 0, int height_px = 0);
  void send_signal(int signal_number);
  // The terminal emulator goes away: its side of the pseudo-terminal is closed.
  void hang_up();
  // The terminal emulator stops reading: its side of the pseudo-terminal is not read from now
  // on (until wait_exit), and the terminal's output is filled here, so that the child's next
  // write finds no room. Typing XOFF (Ctrl-S) stops it otherwise, where flow control is on.
  void stall();
  // Waits for the end, reading the terminal meanwhile (once the end has come, after a stall);
  // nullopt when it did not come in time.
  std::optional<Ending> wait_exit(Millis timeout);

  // A job only. Waits for the job to stop, reading the terminal meanwhile: the signal that
  // stopped it, or nullopt when it did not stop in time.
  std::optional<int> wait_stopped(Millis timeout);
  // What the shell does for `fg` and for `bg`.
  void continue_in_foreground();
  void continue_in_background();

  // The terminal's modes, read from the terminal's side.
  termios modes() const;
  // Once the child has ended: what was typed and is still there for the next program that reads
  // the terminal (the shell), taken out.
  std::string typed_ahead();
  const termios& modes_at_start() const { return modes_at_start_; }
  // Everything written to the terminal so far.
  const std::string& screen() const { return screen_; }
  const std::string& errors() const { return errors_; }

 private:
  // Reads until the terminal holds nothing more, for a child that writes no more for now.
  void read_everything_written();
  void read_available(int timeout_ms);
  void answer_questions();
  // The job shell's next report, read meanwhile from the terminal too; empty after the timeout.
  std::string next_report(Millis timeout);

  pid_t pid_ = -1;      // the child, or for a job its shell
  pid_t job_pid_ = -1;  // a job's own process
  int control_fd_ = -1;
  int report_fd_ = -1;
  std::string reports_;
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal outlives the child, for its modes afterwards
  int errors_fd_ = -1;
  termios modes_at_start_{};
  std::string screen_;
  std::vector<std::pair<std::string, std::string>> answers_ = {{"\x1b[c", "\x1b[?62;22c"}};
  std::size_t asked_up_to_ = 0;  // screen_ has been looked at for questions up to here
  std::string errors_;
  std::optional<Ending> ending_;
  bool stalled_ = false;  // the terminal is not read until the child has ended
};

// What the child said on standard error and the end of what it showed, for a failure message.
std::string transcript(const TerminalChild& child);

// Starts the program with the given descriptors as its standard input, output and error (-1:
// closed).
pid_t spawn_with_descriptors(const std::string& program, int in, int out, int err,
                             const std::vector<std::string>& environment = terminal_environment());
// The child's ending, or nullopt after the timeout (the child is then killed).
std::optional<Ending> wait_for_ending(pid_t pid, Millis timeout);

bool modes_equal(const termios& a, const termios& b);

// A pipe whose ends close with it, or earlier one by one.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_read_end() { close_end(0); }
  void close_write_end() { close_end(1); }
  // What the pipe holds now, without waiting for more.
  std::string drain();

 private:
  void close_end(int end);
  int fds_[2] = {-1, -1};
};

}  // namespace reliability
