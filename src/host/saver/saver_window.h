// The window lavalamp-saver draws on, as an xscreensaver hack has one: the root window, a window
// another client made (xscreensaver's, or its settings app's preview), or a window of its own.
//
// It takes of a window only what it needs to follow it: its size, whether it is mapped and
// whether anything of it can be seen, and its end. It never selects keys or buttons (a hack never
// reads the keyboard, never grabs), and when the run ends it leaves a window of another client's
// as it found it: its own background put back and its client asked to draw it again (an
// exposure), the events it asked for given up.
//
// It draws beneath the windows inside the window, never over them: they are other clients'
// (xscreensaver's windows have none). X reckons a window's visibility without those inside it,
// so one wholly covered by a window of its own is still drawn on, unseen.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/border.h"
#include "host/saver/saver_arguments.h"
#include "host/saver/x_picture.h"
#include "host/window/window_scaling.h"

namespace host {

class SaverWindow {
 public:
  // Connects to the display and takes the window the options name; nullptr, with the reason in
  // `why`, when either cannot be had.
  static std::unique_ptr<SaverWindow> open(const SaverOptions& options, Border border,
                                           std::string& why);
  ~SaverWindow();
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  // Handles every event that waits, without blocking.
  void take_events();
  // Whether anything of the window can be seen: mapped, and not wholly covered.
  bool shown() const { return mapped_ && !obscured_; }
  // The window was exposed or resized since the last draw: everything is drawn again.
  bool needs_whole() const { return needs_whole_; }
  // The fault the saver cannot go on after (the window or the display is gone), or empty.
  const std::string& fault() const { return fault_; }
  // Its own window was closed by the desktop.
  bool closed() const { return closed_; }

  void draw(const pc::Frame& frame);
  // Between two lamps: the window as it was found, its own background (black for xscreensaver's
  // window and for its own), so that an end at any moment leaves it so.
  void clear();
  void label(std::string_view text);
  void set_title(std::string_view progress);
  // Whatever was asked of the server reaches it.
  void flush();
  // Everything given back: the window as found (its own destroyed), the connection's requests
  // made. After this only the destructor.
  void give_back();

 private:
  SaverWindow() = default;
  bool adopt(Window window, std::string& why);
  bool create_own(std::string& why);
  void handle(const XEvent& event);

  Display* display_ = nullptr;
  Window window_ = 0;
  bool own_ = false;
  bool given_back_ = false;
  Atom protocols_ = None;
  Atom delete_window_ = None;
  PixelSize size_;
  bool mapped_ = true;
  bool obscured_ = false;
  bool needs_whole_ = true;
  bool closed_ = false;
  std::string fault_;
  std::unique_ptr<XPicture> picture_;
};

}  // namespace host
