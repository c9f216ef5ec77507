#include "host/saver/saver_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

#include "host/saver/x_errors.h"

namespace host {
namespace {

// Size, mapping, exposure and visibility: never keys, buttons or pointer motion.
constexpr long followed_events = StructureNotifyMask | VisibilityChangeMask | ExposureMask;

constexpr std::string_view own_title = "lavalamp-saver";

std::string hex_id(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%lx", id);
  return text;
}

}  // namespace

std::unique_ptr<SaverWindow> SaverWindow::open(const SaverOptions& options, Border border,
                                               std::string& why) {
  std::unique_ptr<SaverWindow> saver(new SaverWindow());
  const char* name = options.display.empty() ? nullptr : options.display.c_str();
  saver->display_ = XOpenDisplay(name);
  if (!saver->display_) {
    const char* shown = name ? name : std::getenv("DISPLAY");
    why = std::string("cannot open the X display ") +
          (shown && *shown ? shown : "(DISPLAY is unset)");
    return nullptr;
  }
  remember_x_errors();
  bool ok = false;
  switch (options.target) {
    case SaverOptions::Target::root:
      ok = saver->adopt(DefaultRootWindow(saver->display_), why);
      break;
    case SaverOptions::Target::window_id:
      ok = saver->adopt(options.window, why);
      break;
    case SaverOptions::Target::own_window:
      ok = saver->create_own(why);
      break;
  }
  if (!ok) return nullptr;
  XWindowAttributes attributes;
  XGetWindowAttributes(saver->display_, saver->window_, &attributes);
  saver->picture_ = std::make_unique<XPicture>(saver->display_, saver->window_, attributes.visual,
                                               attributes.depth, border);
  saver->flush();
  if (std::string fault = take_x_error(saver->display_); !fault.empty()) {
    why = fault;
    return nullptr;
  }
  return saver;
}

SaverWindow::~SaverWindow() {
  if (!display_) return;
  give_back();
  XCloseDisplay(display_);
}

bool SaverWindow::adopt(Window window, std::string& why) {
  XWindowAttributes attributes;
  const Status found = XGetWindowAttributes(display_, window, &attributes);
  if (x_request_failed(display_) || !found) {
    why = "there is no window " + hex_id(window) + " on the display";
    return false;
  }
  if (attributes.c_class == InputOnly) {
    why = "the window " + hex_id(window) + " takes input only; it cannot be drawn on";
    return false;
  }
  window_ = window;
  size_ = {attributes.width, attributes.height};
  // A window mapped under an unmapped parent shows nothing until a visibility event says so.
  mapped_ = attributes.map_state != IsUnmapped;
  obscured_ = attributes.map_state == IsUnviewable;
  XSelectInput(display_, window_, followed_events);
  return true;
}

bool SaverWindow::create_own(std::string& why) {
  const int screen = DefaultScreen(display_);
  const PixelSize size =
      default_window_size({DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
  window_ =
      XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, size.width, size.height, 0,
                          BlackPixel(display_, screen), BlackPixel(display_, screen));
  if (!window_) {
    why = "cannot create a window";
    return false;
  }
  own_ = true;
  size_ = size;
  mapped_ = false;  // until the server says it is
  XSelectInput(display_, window_, followed_events);
  XClassHint hint{const_cast<char*>("lavalamp-saver"), const_cast<char*>("Lavalamp-saver")};
  XSetClassHint(display_, window_, &hint);
  // Whose window it is, for the desktop's task lists and its kill of a hung client: the process
  // here, and the machine (WM_CLIENT_MACHINE, which set_title's properties name).
  const long pid = getpid();
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  set_title({});
  protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  delete_window_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display_, window_, &delete_window_, 1);
  XMapRaised(display_, window_);
  return true;
}

void SaverWindow::take_events() {
  while (fault_.empty() && XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    handle(event);
  }
  if (fault_.empty()) fault_ = take_x_error(display_);
}

void SaverWindow::handle(const XEvent& event) {
  if (event.xany.window != window_) return;
  switch (event.type) {
    case ConfigureNotify: {
      const PixelSize size{event.xconfigure.width, event.xconfigure.height};
      if (size != size_) needs_whole_ = true;
      size_ = size;
      break;
    }
    case Expose:
      needs_whole_ = true;
      break;
    case VisibilityNotify:
      obscured_ = event.xvisibility.state == VisibilityFullyObscured;
      needs_whole_ = true;
      break;
    case MapNotify:
      mapped_ = true;
      needs_whole_ = true;
      break;
    case UnmapNotify:
      mapped_ = false;
      break;
    case DestroyNotify:
      fault_ = "the window " + hex_id(window_) + " was destroyed";
      break;
    case ClientMessage:
      if (own_ && event.xclient.message_type == protocols_ &&
          static_cast<Atom>(event.xclient.data.l[0]) == delete_window_) {
        closed_ = true;
      }
      break;
    default:
      break;
  }
}

void SaverWindow::draw(const pc::Frame& frame) {
  picture_->draw(frame, size_, needs_whole_);
  needs_whole_ = false;
}

void SaverWindow::clear() {
  XClearWindow(display_, window_);
  picture_->forget_bars();
}

void SaverWindow::label(std::string_view text) {
  picture_->label(text.data(), static_cast<int>(text.size()));
}

void SaverWindow::set_title(std::string_view progress) {
  if (!own_) return;
  std::string title(own_title);
  if (!progress.empty()) title.append(" \u2014 ").append(progress);
  Xutf8SetWMProperties(display_, window_, title.c_str(), title.c_str(), nullptr, 0, nullptr,
                       nullptr, nullptr);
}

void SaverWindow::flush() {
  XSync(display_, False);
}

void SaverWindow::give_back() {
  if (given_back_) return;
  given_back_ = true;
  picture_.reset();
  if (own_) {
    XDestroyWindow(display_, window_);
  } else {
    // None of its events for this client, its background again, and its own client told to
    // draw what it showed: the exposure its owner answers as when a window moves off it.
    XSelectInput(display_, window_, NoEventMask);
    XClearArea(display_, window_, 0, 0, 0, 0, True);
  }
  XSync(display_, False);
}

}  // namespace host
