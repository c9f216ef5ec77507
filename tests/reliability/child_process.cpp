#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace reliability {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<Ending> reap(pid_t pid, bool block) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid) return std::nullopt;
  if (WIFEXITED(status)) return Ending{true, WEXITSTATUS(status)};
  return Ending{false, WTERMSIG(status)};
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void exec_child(const std::string& program, char* const* envp) {
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  execve(program.c_str(), argv, envp);
  _exit(127);
}

struct Environment {
  explicit Environment(std::vector<std::string> entries) : strings(std::move(entries)) {
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  std::vector<std::string> strings;
  std::vector<char*> pointers;
};

}  // namespace

std::string describe(const Ending& ending) {
  return (ending.exited ? "exit status " : "killed by signal ") + std::to_string(ending.status);
}

std::vector<std::string> terminal_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (name == "LAVALAMP_DISPLAY" || name == "LAVALAMP_FIELD" || name == "DISPLAY" ||
        name == "WAYLAND_DISPLAY" || name == "COLORTERM" || name == "TERM" || name == "TMUX" ||
        name == "STY" || name == "LANG" || name.starts_with("LC_"))
      continue;
    env.emplace_back(entry);
  }
  env.emplace_back("LAVALAMP_DISPLAY=terminal");
  // The painting at the faithful loop's pace, the seconds these tests rely on to act during it;
  // a test of the fast path takes the setting out.
  env.emplace_back("LAVALAMP_FIELD=faithful");
  env.emplace_back("COLORTERM=truecolor");
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("LANG=C.UTF-8");
  return env;
}

std::vector<std::string> with_variable(std::vector<std::string> environment,
                                       const std::string& name, const char* value) {
  std::erase_if(environment,
                [&](const std::string& entry) { return entry.starts_with(name + "="); });
  if (value) environment.push_back(name + "=" + value);
  return environment;
}

std::vector<std::string> window_environment(const std::string& display) {
  std::vector<std::string> env = terminal_environment();
  env.erase(std::find(env.begin(), env.end(), "LAVALAMP_DISPLAY=terminal"));
  env.push_back("LAVALAMP_DISPLAY=window");
  env.push_back("DISPLAY=" + display);
  // In an AddressSanitizer build: what SDL's system libraries (D-Bus, the X and GL drivers) keep
  // until exit, unloaded before the leak check can name them, is not lavalamp's to free. The
  // last setting of an option wins.
  for (auto& entry : env)
    if (entry.starts_with("ASAN_OPTIONS=")) entry += ":detect_leaks=0";
  return env;
}

TerminalChild::TerminalChild(const std::string& program, int columns, int rows,
                             std::vector<std::string> environment)
    : TerminalChild(program, columns, rows,
                    Launch{Start::session_leader, -1, std::move(environment), {}}) {}

TerminalChild::TerminalChild(const std::string& program, int columns, int rows,
                             const Launch& launch) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &modes_at_start_);
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  Environment env(launch.environment);
  const bool job = launch.start == Start::foreground_job || launch.start == Start::background_job;
  // For a job: commands to its shell, its reports back; inherited by the shell alone.
  int control[2] = {-1, -1}, reports[2] = {-1, -1};
  if (job && (pipe(control) != 0 || pipe(reports) != 0)) throw std::runtime_error("pipe failed");
  const std::string control_fd = std::to_string(control[0]);
  const std::string report_fd = std::to_string(reports[1]);
  const std::string input_fd = std::to_string(launch.input_fd);
  const std::string job_shell = JOB_SHELL_BINARY;

  pid_ = fork();
  if (pid_ == 0) {
    dup2(slave_, STDOUT_FILENO);
    dup2(error_pipe[1], STDERR_FILENO);
    if (job) {
      dup2(slave_, STDIN_FILENO);
      ::close(control[1]);
      ::close(reports[0]);
      if (launch.input_fd >= 0) fcntl(launch.input_fd, F_SETFD, 0);  // for the job shell's job
      char* const argv[] = {const_cast<char*>(job_shell.c_str()),
                            const_cast<char*>(launch.start == Start::foreground_job ? "fg" : "bg"),
                            const_cast<char*>(control_fd.c_str()),
                            const_cast<char*>(report_fd.c_str()),
                            const_cast<char*>(input_fd.c_str()),
                            const_cast<char*>(program.c_str()),
                            nullptr};
      execve(job_shell.c_str(), argv, env.pointers.data());
      _exit(127);
    }
    for (const ResourceLimit& limit : launch.limits) {
      rlimit value{};
      getrlimit(limit.resource, &value);
      value.rlim_cur = limit.soft;
      setrlimit(limit.resource, &value);
    }
    setsid();
    // The terminal becomes the controlling terminal of the child's own session, or none does.
    if (launch.start == Start::session_leader) ioctl(slave_, TIOCSCTTY, 0);
    dup2(launch.input_fd >= 0 ? launch.input_fd : slave_, STDIN_FILENO);
    // Under a limit the child counts only its own descriptors, none inherited from the test's
    // runner.
    if (!launch.limits.empty()) close_range(3, ~0U, 0);
    exec_child(program, env.pointers.data());
  }
  ::close(error_pipe[1]);
  errors_fd_ = error_pipe[0];
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (job) {
    ::close(control[0]);
    ::close(reports[1]);
    control_fd_ = control[1];
    report_fd_ = reports[0];
    fcntl(control_fd_, F_SETFD, FD_CLOEXEC);
    fcntl(report_fd_, F_SETFD, FD_CLOEXEC);
    const std::string started = next_report(Millis(10000));
    if (!started.starts_with("job ")) throw std::runtime_error("the job shell did not start");
    job_pid_ = std::stoi(started.substr(4));
  }
}

TerminalChild::~TerminalChild() {
  if (job_pid_ > 0 && !ending_) kill(job_pid_, SIGKILL);
  if (pid_ > 0 && !reap(pid_, false)) {
    kill(pid_, SIGKILL);
    reap(pid_, true);
  }
  for (int fd : {master_, slave_, errors_fd_, control_fd_, report_fd_})
    if (fd >= 0) ::close(fd);
}

std::string TerminalChild::next_report(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const std::size_t line_end = reports_.find('\n');
    if (line_end != std::string::npos) {
      const std::string line = reports_.substr(0, line_end);
      reports_.erase(0, line_end + 1);
      return line;
    }
    if (Clock::now() >= deadline) return {};
    pollfd ready{report_fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) {
      char buffer[256];
      const ssize_t n = ::read(report_fd_, buffer, sizeof buffer);
      if (n > 0) reports_.append(buffer, static_cast<std::size_t>(n));
      if (n <= 0) return {};
    }
    read_available(10);
  }
}

std::optional<int> TerminalChild::wait_stopped(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    const std::string report =
        next_report(std::chrono::duration_cast<Millis>(deadline - Clock::now()));
    if (report.starts_with("stopped ")) {
      // What the job wrote before it stopped is still in the terminal: the shell's report can
      // come first.
      read_everything_written();
      return std::stoi(report.substr(8));
    }
    if (report.starts_with("exited ")) ending_ = Ending{true, std::stoi(report.substr(7))};
    if (report.starts_with("killed ")) ending_ = Ending{false, std::stoi(report.substr(7))};
    if (ending_ || report.empty()) break;
  }
  return std::nullopt;
}

void TerminalChild::continue_in_foreground() {
  [[maybe_unused]] const ssize_t n = ::write(control_fd_, "f", 1);
}

void TerminalChild::continue_in_background() {
  [[maybe_unused]] const ssize_t n = ::write(control_fd_, "b", 1);
}

void TerminalChild::read_available(int timeout_ms) {
  pollfd fds[2] = {{master_, POLLIN, 0}, {errors_fd_, POLLIN, 0}};
  if (poll(fds, 2, timeout_ms) <= 0) return;
  char buffer[65536];
  if (fds[0].revents & POLLIN) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    answer_questions();
  }
  if (fds[1].revents & (POLLIN | POLLHUP)) {
    const ssize_t n = ::read(errors_fd_, buffer, sizeof buffer);
    if (n > 0) errors_.append(buffer, static_cast<std::size_t>(n));
  }
}

void TerminalChild::answer(std::string question, std::string answer) {
  answers_.emplace_back(std::move(question), std::move(answer));
}

void TerminalChild::answer_questions() {
  for (;;) {
    std::size_t first = std::string::npos;
    const std::pair<std::string, std::string>* asked = nullptr;
    for (const auto& qa : answers_) {
      const std::size_t at = screen_.find(qa.first, asked_up_to_);
      if (at < first) {
        first = at;
        asked = &qa;
      }
    }
    if (!asked) return;
    type(asked->second);
    asked_up_to_ = first + asked->first.size();
  }
}

bool TerminalChild::wait_for(std::string_view pattern, Millis timeout, std::size_t from) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (screen_.size() > from && screen_.find(pattern, from) != std::string::npos) return true;
    if (Clock::now() >= deadline || ending_) return false;
    if (!ending_ && job_pid_ < 0) ending_ = reap(pid_, false);
    read_available(10);
  }
}

void TerminalChild::pump(Millis duration) {
  const auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) read_available(10);
}

void TerminalChild::type(std::string_view bytes) {
  [[maybe_unused]] const ssize_t n = ::write(master_, bytes.data(), bytes.size());
}

void TerminalChild::resize(int columns, int rows, int width_px, int height_px) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_xpixel = static_cast<unsigned short>(width_px);
  size.ws_ypixel = static_cast<unsigned short>(height_px);
  ioctl(master_, TIOCSWINSZ, &size);
}

void TerminalChild::send_signal(int signal_number) {
  kill(job_pid_ > 0 ? job_pid_ : pid_, signal_number);
}

void TerminalChild::hang_up() {
  // The child's end must not be kept alive by this process either.
  ::close(slave_);
  slave_ = -1;
  ::close(master_);
  master_ = -1;
}

void TerminalChild::stall() {
  stalled_ = true;
  // A description of the terminal of its own, whose writes never wait; the child's stay as
  // they are.
  const int filler = ::open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (filler < 0) throw std::runtime_error("cannot open the terminal to fill it");
  // Full once the kernel has moved all it can to this side, whose line discipline holds 4095
  // bytes unread, and still no byte goes in: nothing frees room after that.
  const std::string block(4096, 'x');
  const auto deadline = Clock::now() + Millis(10000);
  for (;;) {
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    int unread = 0;
    ioctl(master_, FIONREAD, &unread);
    if ((unread >= 4095 && ::write(filler, "x", 1) < 0) || Clock::now() >= deadline) break;
    std::this_thread::sleep_for(Millis(1));
  }
  ::close(filler);
}

std::optional<Ending> TerminalChild::wait_exit(Millis timeout) {
  const auto deadline = Clock::now() + timeout;
  while (stalled_ && !ending_ && Clock::now() < deadline) {
    ending_ = reap(pid_, false);
    if (!ending_) std::this_thread::sleep_for(Millis(5));
  }
  while (!ending_ && Clock::now() < deadline) {
    if (job_pid_ > 0) {
      // The job's end, as its shell saw it.
      const std::string report =
          next_report(std::chrono::duration_cast<Millis>(deadline - Clock::now()));
      if (report.starts_with("exited ")) ending_ = Ending{true, std::stoi(report.substr(7))};
      if (report.starts_with("killed ")) ending_ = Ending{false, std::stoi(report.substr(7))};
      if (report.empty()) break;
      continue;
    }
    ending_ = reap(pid_, false);
    read_available(10);
  }
  if (!ending_) return std::nullopt;
  // What the child wrote before it ended is still in the terminal.
  read_everything_written();
  return ending_;
}

void TerminalChild::read_everything_written() {
  for (std::size_t before = ~std::size_t{0}; before != screen_.size() + errors_.size();) {
    before = screen_.size() + errors_.size();
    read_available(0);
  }
}

termios TerminalChild::modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

std::string TerminalChild::typed_ahead() {
  // Unread input of a line not yet ended counts too: read without waiting for line ends.
  const termios before = modes();
  termios raw = before;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &raw);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(slave_, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  tcsetattr(slave_, TCSANOW, &before);
  return text;
}

std::string transcript(const TerminalChild& child) {
  const std::string_view screen = child.screen();
  std::string shown;
  for (const char c : screen.substr(screen.size() > 400 ? screen.size() - 400 : 0)) {
    if (c == '\x1b') {
      shown += "\\e";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      shown += "\\x" + std::to_string(static_cast<unsigned char>(c));
    } else {
      shown.push_back(c);
    }
  }
  return "\n--- stderr:\n" + child.errors() + "\n--- end of the screen:\n" + shown;
}

pid_t spawn_with_descriptors(const std::string& program, int in, int out, int err,
                             const std::vector<std::string>& environment) {
  Environment env(environment);
  const pid_t pid = fork();
  if (pid == 0) {
    const int wanted[3] = {in, out, err};
    for (int target = 0; target < 3; ++target) {
      if (wanted[target] < 0) {
        ::close(target);
      } else if (wanted[target] != target) {
        dup2(wanted[target], target);
      }
    }
    exec_child(program, env.pointers.data());
  }
  return pid;
}

std::optional<Ending> wait_for_ending(pid_t pid, Millis timeout) {
  if (pid <= 0) return std::nullopt;
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (auto ending = reap(pid, false)) return ending;
    std::this_thread::sleep_for(Millis(10));
  }
  kill(pid, SIGKILL);
  reap(pid, true);
  return std::nullopt;
}

bool modes_equal(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

Pipe::Pipe() {
  if (pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
}

Pipe::~Pipe() {
  close_end(0);
  close_end(1);
}

void Pipe::close_end(int end) {
  if (fds_[end] >= 0) ::close(fds_[end]);
  fds_[end] = -1;
}

std::string Pipe::drain() {
  std::string text;
  char buffer[4096];
  fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace reliability
