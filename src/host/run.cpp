#include "host/run.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/end_of_run.h"
#include "host/mode_handshake.h"
#include "host/painting_progress.h"
#include "host/program_thread.h"
#include "host/resource_unavailable.h"
#include "host/signals.h"
#include "sim/blob_field.h"
#include "sim/program.h"

namespace host {
namespace {

// What the window's or the terminal's title says while the field is painted, before the first
// retrace paces the animation; then the plain title for the rest of the mode. A frame is unpaced
// again whenever the program falls more than two retraces behind the clock (a page kept busy for
// a moment, a process held up: pc::Machine::latest_frame), but the field stays painted.
class PaintingTitle {
 public:
  void restart() { painted_ = false; }

  std::string of(pc::Machine& machine, const pc::Frame& frame) {
    if (frame.number >= 0) painted_ = true;
    if (painted_) return {};
    const int row = std::clamp(field_rows_begun(machine.video_memory()), 1, int{sim::field_rows});
    return "painting row " + std::to_string(row) + " of " + std::to_string(sim::field_rows);
  }

 private:
  bool painted_ = false;
};

// What both runs do for the front end while the program is in mode 13h: a frame presented when
// one falls due, with the title that goes with it; the front end's keys passed on to the emulated
// keyboard, and its fault kept for the run; and the last picture before the display is given
// back for text mode.
class FrameServer final : private FrontEndEvents {
 public:
  FrameServer(pc::Machine& machine, FrontEnd& front_end)
      : machine_(machine), front_end_(front_end) {}

  pc::Nanos next_due() const { return next_due_; }
  // The fault the front end handed over, or empty.
  const std::string& fault() const { return fault_; }

  // The program entered mode 13h: the field is painted anew.
  void restart_title() { painting_title_.restart(); }
  // The next serve presents at once: a whole picture after a switch, a resize or a return.
  void due_now() { next_due_ = 0; }

  // Presents the latest frame if one is due, the front end's events taken first; true when it
  // did, or when the front end handed over a fault instead.
  bool serve() {
    const pc::Nanos now = machine_.clock().now();
    if (now < next_due_) return false;
    front_end_.take_events(*this);
    if (!fault_.empty()) return true;
    machine_.latest_frame(frame_);
    show_title(painting_title_.of(machine_, frame_));
    front_end_.present(frame_);
    next_due_ = front_end_.next_frame_due(now);
    return true;
  }

  // The program waits in its BIOS call for text mode, the machine still in mode 13h: the screen
  // and the DAC hold the last picture, presented with the plain title before
  // leave_graphics(text_mode).
  void present_last() {
    machine_.latest_frame(frame_);
    front_end_.present(frame_);
    show_title({});
  }

 private:
  void show_title(const std::string& progress) {
    if (progress == title_) return;
    title_ = progress;
    front_end_.show_title(title_);
  }

  void key(pc::Keystroke key) override {
    machine_.keyboard().press(key);  // into a full buffer it is dropped, as the BIOS drops it
  }
  void fault(std::string why) override {
    if (fault_.empty()) fault_ = std::move(why);
  }

  pc::Machine& machine_;
  FrontEnd& front_end_;
  std::string fault_;
  pc::Nanos next_due_ = 0;
  pc::Frame frame_;
  PaintingTitle painting_title_;
  std::string title_;
};

// The console of the run in progress, and what puts the terminal back, for the ends of the
// process that reach no object.
const pc::ConsoleDevice* running_console = nullptr;
void (*terminal_release)() = nullptr;

// How long an end, or a stop, waits for a terminal that stopped reading (a stalled or frozen
// emulator, flow control) to take each thing that gives it back, before it is abandoned: the
// sequences that restore the screen, and the shell's line end. A terminal that reads at all
// takes those few bytes at once (a quarter second covers a busy machine's or a remote link's
// pause); one that is frozen takes nothing however long one waits, and `kill` has to be served.
constexpr int abandon_output_ms = 250;

// Ends the line the console left open on the terminal, unless the job is in the background: the
// shell has the terminal then, its prompt drawn, and the line is not this job's.
void end_the_shells_line() {
  if (!running_console || running_console->at_line_start() || !isatty(STDOUT_FILENO)) return;
  const bool controlling = tcgetsid(STDOUT_FILENO) == getsid(0);
  if (controlling && tcgetpgrp(STDOUT_FILENO) != getpgrp()) return;
  // Standard output is the shell's and its writes wait: this one only once there is room.
  pollfd room{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&room, 1, abandon_output_ms) != 1 || !(room.revents & POLLOUT)) return;
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, "\n", 1);
}

// What the shell finds when the process ends, whichever way: nothing typed ahead for it to run,
// and its prompt on a line of its own. The program writes no line break after its last line:
// DOS's command interpreter began a new line before its prompt, and so this does.
void hand_terminal_to_shell() {
  if (terminal_release) terminal_release();
  end_the_shells_line();
}

// Ends the process for a fault of the front end's: its display is gone.
[[noreturn]] void end_for_fault(const std::string& fault) {
  end_run_abruptly(std::string(program_invocation_short_name) + ": " + fault +
                   "; the run ends here\n");
}

#ifndef __EMSCRIPTEN__
// The program on its own thread, the front end served on this one.
//
// The program's mode and the display are apart: while the job is stopped, or in the background
// after it, the program may be in mode 13h with nothing shown, and the display is taken again
// as soon as it can be had.
class ThreadedRun {
 public:
  ThreadedRun(pc::Machine& machine, FrontEnd& front_end, HostSignals& signals)
      : machine_(machine), front_end_(front_end), signals_(signals), frames_(machine, front_end) {
    machine_.set_display(&handshake_);
    running_console = &machine_.console();
  }
  ~ThreadedRun() {
    running_console = nullptr;
    machine_.set_display(nullptr);
  }

  int serve() {
    ProgramThread program(machine_);
    while (!program.finished()) {
      wait(program);
      serve_signals();
      if (graphics_ && !shown_) show();
      serve_mode_switch();
      if (shown_) frames_.serve();
      check_fault();
    }
    handshake_.close();
    if (shown_) front_end_.leave_graphics(Handover::ended);
    const int status = program.join();
    hand_terminal_to_shell();
    return status;
  }

 private:
  // Until a signal, a mode switch, the program's end, or the next frame's time.
  void wait(const ProgramThread& program) {
    pollfd fds[3] = {{signals_.fd(), POLLIN, 0},
                     {handshake_.wake_fd(), POLLIN, 0},
                     {program.done_fd(), POLLIN, 0}};
    int timeout_ms = -1;
    if (shown_) {
      const pc::Nanos wait = frames_.next_due() - machine_.clock().now();
      timeout_ms = static_cast<int>(std::max<pc::Nanos>(0, (wait + 999'999) / 1'000'000));
    } else if (graphics_) {
      timeout_ms = retry_display_ms;
    }
    // Output held back goes on as the front end can pass it on: tried again every so often.
    const bool output_waits = front_end_.output_waits();
    if (output_waits)
      timeout_ms = timeout_ms < 0 ? retry_room_ms : std::min(timeout_ms, retry_room_ms);
    poll(fds, 3, timeout_ms);
    if (output_waits) front_end_.flush_output();
  }

  // At a stop or an end: what the front end holds back, given a bounded time to go.
  void finish_output() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(abandon_output_ms);
    for (front_end_.flush_output(); front_end_.output_waits(); front_end_.flush_output()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(retry_room_ms)));
    }
  }

  void serve_signals() {
    // The signal file descriptor gives the lowest signal first: an end before a stop.
    for (int signal_number; (signal_number = signals_.take()) != 0;) {
      if (ends_the_run(signal_number)) {
        end_by_signal(signal_number);
      } else if (signal_number == SIGTSTP) {
        stop();
      } else if (signal_number == SIGCONT) {
        // Continued after a stop from elsewhere, the terminal in whatever state the shell left
        // it: given back and taken anew. After a stop of this run's own, nothing is shown.
        hide(Handover::stopped);
        machine_.console().shell_ended_the_line();
      } else if (signal_number == SIGWINCH) {
        frames_.due_now();  // a new size: a whole picture at once
      }
    }
  }

  // Ctrl-Z: the terminal as at any exit, then the stop; once continued, the loop shows the
  // picture again as soon as the job has the terminal. The emulated display picks up at the
  // present moment: the PC does not make up the time it was stopped.
  void stop() {
    hide(Handover::stopped);
    if (stop_job(SIGTSTP)) machine_.console().shell_ended_the_line();
  }

  // Takes the display for the program's mode 13h, or stops the job until it can.
  void show() {
    if (front_end_.enter_graphics()) {
      shown_ = true;
      frames_.due_now();  // the whole picture at once
      // A signal that came while the display was taken (a terminal asked what it can do ends
      // its wait for the answers then) is served before the first picture.
      serve_signals();
      return;
    }
    // A job in the background that wants the terminal is stopped, as the terminal stops one
    // that sets its modes; fg continues it. A signal that arrives meanwhile is served first.
    if (stop_job(SIGTTOU)) machine_.console().shell_ended_the_line();
  }

  void hide(Handover why) {
    if (!shown_) return;
    front_end_.leave_graphics(why);
    shown_ = false;
    if (why != Handover::text_mode) finish_output();
  }

  [[noreturn]] void end_by_signal(int signal_number) {
    hide(Handover::ended);
    hand_terminal_to_shell();
    std::_Exit(exit_status_for_signal(signal_number));
  }

  void serve_mode_switch() {
    const auto mode = handshake_.pending();
    if (!mode) return;
    if (*mode == pc::VideoMode::graphics_320x200) {
      if (!graphics_) {
        graphics_ = true;
        frames_.restart_title();
        show();
      }
      // The program waits in its BIOS call until the picture is shown.
      if (!shown_) return;
      frames_.due_now();
      frames_.serve();
    } else {
      if (graphics_ && shown_) {
        frames_.present_last();
        hide(Handover::text_mode);
      }
      graphics_ = false;
      // What the program writes next (the farewell) follows all the front end wrote before.
      if (front_end_.output_waits()) return;
    }
    handshake_.served();
  }

  void check_fault() {
    if (frames_.fault().empty()) return;
    hide(Handover::ended);
    end_for_fault(frames_.fault());
  }

  // How often a job waiting for the terminal looks again when no stop came (its stops ignored,
  // or no shell left to continue it).
  static constexpr int retry_display_ms = 100;
  // How often output held back is tried again.
  static constexpr int retry_room_ms = 20;

  pc::Machine& machine_;
  FrontEnd& front_end_;
  HostSignals& signals_;
  ModeHandshake handshake_;
  FrameServer frames_;
  bool graphics_ = false;  // the program is in mode 13h
  bool shown_ = false;     // and the front end shows it
};
#endif

// The program on this thread, in virtual time or on a page's clock, the front end served at its
// retraces.
class LockstepRun final : private pc::DisplayHost {
 public:
  LockstepRun(pc::Machine& machine, FrontEnd& front_end)
      : machine_(machine), front_end_(front_end), frames_(machine, front_end) {
    machine_.set_display(this);
    machine_.set_retrace_listener([this](std::int64_t) { serve_frame(); });
    if (pc::stores_have_listener && machine_.clock().advances_by_itself()) {
      machine_.set_store_listener([this] { serve_painting(); });
    }
  }
  ~LockstepRun() override {
    machine_.set_store_listener({});
    machine_.set_retrace_listener({});
    machine_.set_display(nullptr);
  }

  int serve() {
    const int status = machine_.run(&sim::program_image);
    if (graphics_) front_end_.leave_graphics(Handover::ended);
    return status;
  }

 private:
  void video_mode_changed(pc::VideoMode mode) override {
    stores_per_reading_ = stores_until_reading_ = 1;
    if (mode == pc::VideoMode::graphics_320x200) {
      if (!graphics_) {
        frames_.restart_title();
        front_end_.enter_graphics();
      }
      graphics_ = true;
      frames_.due_now();
      serve_frame();
    } else if (graphics_) {
      frames_.present_last();
      front_end_.leave_graphics(Handover::text_mode);
      graphics_ = false;
    }
  }

  void serve_frame() {
    if (!graphics_ || !frames_.serve() || frames_.fault().empty()) return;
    front_end_.leave_graphics(Handover::ended);
    end_for_fault(frames_.fault());
  }

  // A page's clock advances by itself, but the page has only this thread: the program's waits
  // for the retrace give the page its turns, as the page's clock sleeps by handing the thread
  // back to the page. The painting waits for nothing, so whenever the front end wants a frame
  // (about every painting_turn in text mode) the picture so far is presented and a sleep of no
  // length gives the page its turn.
  static constexpr pc::Nanos painting_turn = 16'000'000;
  // The page's clock costs a call out of the module, as long as a pixel of a few points takes:
  // it is read about every reading_interval, the stores between two readings doubled while they
  // take too little and cut to the share of the interval when they took too long, so that a
  // turn ends within about that long. Anew from one store on in each video mode.
  static constexpr pc::Nanos reading_interval = 100'000;
  static constexpr int most_stores_per_reading = 256;

  void serve_painting() {
    if (--stores_until_reading_ > 0) return;
    pc::Clock& clock = machine_.clock();
    const pc::Nanos now = clock.now();
    const pc::Nanos took = now - last_reading_;
    if (took < reading_interval / 2) {
      stores_per_reading_ = std::min(2 * stores_per_reading_, most_stores_per_reading);
    } else if (took > 2 * reading_interval) {
      stores_per_reading_ =
          std::max(static_cast<int>(stores_per_reading_ * reading_interval / took), 1);
    }
    stores_until_reading_ = stores_per_reading_;
    last_reading_ = now;
    if (now < (graphics_ ? frames_.next_due() : last_turn_ + painting_turn)) return;
    serve_frame();
    clock.sleep_until(now);
    last_turn_ = clock.now();
    last_reading_ = last_turn_;  // the turn is not the stores' time
  }

  int stores_per_reading_ = 1;
  int stores_until_reading_ = 1;
  pc::Nanos last_reading_ = 0;
  pc::Nanos last_turn_ = 0;

  pc::Machine& machine_;
  FrontEnd& front_end_;
  FrameServer frames_;
  bool graphics_ = false;
};

// The front end; nullptr once the reason none can be had is on standard error.
std::unique_ptr<FrontEnd> open_or_say_why(const OpenFrontEnd& open) {
  std::string why;
  std::unique_ptr<FrontEnd> front_end = open(why);
  if (!front_end) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  return front_end;
}

}  // namespace

void set_terminal_release(void (*release)()) {
  terminal_release = release;
}

void end_run_abruptly(std::string_view line) {
  hand_terminal_to_shell();
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

int run(pc::Machine& machine, const OpenFrontEnd& open) {
#ifndef __EMSCRIPTEN__
  if (machine.clock().advances_by_itself()) {
    try {
      HostSignals signals;  // before the front end's threads and the program's
      const std::unique_ptr<FrontEnd> front_end = open_or_say_why(open);
      return front_end ? ThreadedRun(machine, *front_end, signals).serve() : 1;
    } catch (const ResourceUnavailable& failure) {
      std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure.what());
      return 1;
    }
  }
#endif
  // In a page (a WebAssembly build) there is one thread, which the program shares with the page:
  // whatever the clock, the run is in lockstep.
  const std::unique_ptr<FrontEnd> front_end = open_or_say_why(open);
  return front_end ? LockstepRun(machine, *front_end).serve() : 1;
}

}  // namespace host
