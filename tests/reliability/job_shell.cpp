// A stand-in for a job-control shell, for tests in a pseudo-terminal: it makes the terminal on
// its standard input the controlling terminal of a session of its own, starts one job in a
// process group of its own, in the foreground or in the background, and then does what a shell
// does for it, reporting each change of the job's state on a pipe:
//
//   job_shell fg|bg CONTROL_FD REPORT_FD INPUT_FD PROGRAM
//
// INPUT_FD (-1: the terminal) becomes the job's standard input. Commands, one byte each on
// CONTROL_FD: 'f' continues the job in the foreground (fg), 'b' in the background (bg). Reports,
// one line each on REPORT_FD: "job PID", then "stopped SIGNAL", "continued", and last
// "exited STATUS" or "killed SIGNAL". When the job stops, the shell takes the terminal back, as a
// shell does, but leaves its modes as the job left them, for the test to see; on fg it writes
// its lines, as a shell does, before it gives the terminal to the job.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

int report_fd = -1;

void report(const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t n = ::write(report_fd, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: job_shell fg|bg CONTROL_FD REPORT_FD INPUT_FD PROGRAM\n");
    return 2;
  }
  const bool foreground = std::strcmp(argv[1], "fg") == 0;
  const int control_fd = std::atoi(argv[2]);
  report_fd = std::atoi(argv[3]);
  const int input_fd = std::atoi(argv[4]);
  const int terminal = STDIN_FILENO;

  setsid();
  ioctl(terminal, TIOCSCTTY, 0);
  // A shell gives the terminal to its jobs from wherever it stands.
  std::signal(SIGTTOU, SIG_IGN);

  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(terminal, getpid());
    std::signal(SIGTTOU, SIG_DFL);
    if (input_fd >= 0) dup2(input_fd, STDIN_FILENO);
    for (const int fd : {control_fd, report_fd, input_fd})
      if (fd > STDERR_FILENO) ::close(fd);
    char* const child_argv[] = {argv[5], nullptr};
    execve(argv[5], child_argv, environ);
    _exit(127);
  }
  if (input_fd > STDERR_FILENO) ::close(input_fd);
  setpgid(job, job);
  if (foreground) tcsetpgrp(terminal, job);
  report("job " + std::to_string(job));

  for (;;) {
    pollfd command{control_fd, POLLIN, 0};
    if (poll(&command, 1, 10) > 0) {
      char c = 0;
      if (::read(control_fd, &c, 1) != 1) c = 0;
      if (c == 'f') {
        // What a shell shows between a stop and fg: its report of the stop, its prompt, the
        // command as typed and the job's name, each on a line of its own.
        const std::string said = "\n[1]+  Stopped\n$ fg\n" + std::string(argv[5]) + "\n";
        [[maybe_unused]] const ssize_t n = ::write(terminal, said.data(), said.size());
        tcsetpgrp(terminal, job);
      }
      if (c == 'f' || c == 'b') kill(-job, SIGCONT);
    }
    int status = 0;
    const pid_t changed = waitpid(job, &status, WNOHANG | WUNTRACED | WCONTINUED);
    if (changed != job) continue;
    if (WIFSTOPPED(status)) {
      tcsetpgrp(terminal, getpgrp());
      report("stopped " + std::to_string(WSTOPSIG(status)));
    } else if (WIFCONTINUED(status)) {
      report("continued");
    } else if (WIFEXITED(status)) {
      report("exited " + std::to_string(WEXITSTATUS(status)));
      return 0;
    } else if (WIFSIGNALED(status)) {
      report("killed " + std::to_string(WTERMSIG(status)));
      return 0;
    }
  }
}
