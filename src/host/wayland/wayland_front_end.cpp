#include "host/wayland/wayland_front_end.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "host/display_title.h"
#include "host/wayland/wayland_keys.h"
#include "pc/crt_timing.h"

namespace host {
namespace {

// What the close button types: Esc, as good as any key to the program.
constexpr pc::Keystroke close_key{0x1B, 0x01};

// As the BIOS clears the text screen when it sets mode 3, so the farewell stands at the top.
constexpr std::string_view clear_screen = "\x1b[H\x1b[2J";

bool same_picture(const pc::Frame& a, const pc::Frame& b) {
  return a.mode == b.mode && a.pixels_generation != ~std::uint64_t{0} &&
         a.pixels_generation == b.pixels_generation && a.overscan == b.overscan &&
         a.colours == b.colours;
}

std::uint32_t xrgb(const pc::Rgb8& colour) {
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

}  // namespace

std::unique_ptr<WaylandFrontEnd> WaylandFrontEnd::open(Border border, std::string& why) {
  std::unique_ptr<WaylandFrontEnd> front_end(new WaylandFrontEnd());
  front_end->border_ = border;
  WaylandFrontEnd* self = front_end.get();
  WaylandWindow::Listener listener;
  listener.key = [self](const WaylandKeyPress& press) { self->pressed(press); };
  listener.close = [self] { self->keys_.push_back(close_key); };
  front_end->window_ = WaylandWindow::connect(std::move(listener), why);
  if (!front_end->window_) return nullptr;
  front_end->title_ = std::string(display_title);
  return front_end;
}

bool WaylandFrontEnd::enter_graphics() {
  // The terminal's keys too, unless the job is in the background: then the window's alone.
  terminal_keys_.take(/*raw_output=*/false);
  drawn_ = false;
  std::string why;
  if (!window_->show(title_, why)) fault_ = why;
  return true;
}

void WaylandFrontEnd::leave_graphics(Handover why) {
  terminal_keys_.give_back();
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  screenshots_.finish();  // an end, a stop or text mode: the screenshot asked for is whole
#endif
  // A stopped job's window stays, as it was; the terminal is the shell's meanwhile.
  if (why == Handover::stopped) return;
  window_->hide();
  keys_.clear();
  if (why == Handover::text_mode) terminal_text_.write(clear_screen);
}

// The newest emulated frame; the window is drawn only when the picture changed or the window
// lost what it showed. A frame the compositor has no free buffer for is drawn at the next call.
void WaylandFrontEnd::present(const pc::Frame& frame) {
  if (!window_->shown()) return;
  if (drawn_ && !window_->needs_redraw() && same_picture(frame, *shown_frame_)) return;
  *shown_frame_ = frame;
  for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = xrgb(frame.colours[i]);
  drawn_ = window_->present(frame.pixels.data(), colours_, xrgb(border_colour(frame, border_)));
}

// A frame for every emulated one, on the emulated PC's clock: the palette moves at most once a
// retrace. The compositor's frame callbacks come at its own pace (about 64 a second at a 70 Hz
// mode), which the lamp does not follow.
pc::Nanos WaylandFrontEnd::next_frame_due(pc::Nanos now) {
  return now + pc::crt::frame_period_ns();
}

void WaylandFrontEnd::take_events(FrontEndEvents& events) {
  if (fault_.empty() && !window_->dispatch(fault_) && fault_.empty())
    fault_ = "the Wayland compositor went away";
  for (const pc::Keystroke key : keys_) events.key(key);
  keys_.clear();
  terminal_keys_.read(events);
  if (!fault_.empty()) events.fault(fault_);
}

void WaylandFrontEnd::show_title(std::string_view progress) {
  title_ = std::string(display_title);
  if (!progress.empty()) title_.append(" \u2014 ").append(progress);
  window_->set_title(title_);
}

void WaylandFrontEnd::pressed(const WaylandKeyPress& press) {
  if (const auto command = window_command_for(press)) {
    if (*command == WaylandCommand::toggle_fullscreen) {
      window_->toggle_fullscreen();
    } else {
      save_screenshot();
    }
  } else if (const auto key = keystroke_for(press)) {
    keys_.push_back(*key);
  }
}

// The frame shown last, 5 times wide and 6 times tall (1600 x 1200), beside the user.
void WaylandFrontEnd::save_screenshot() {
#ifdef LAVALAMP_HAVE_SCREENSHOTS
  screenshots_.save(*shown_frame_);
#else
  std::fputs("lavalamp: this build cannot save screenshots (no libpng)\n", stderr);
#endif
}

}  // namespace host
