#include "virtual_x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace reliability {
namespace {

int ignore_x_error(Display*, XErrorEvent*) {
  return 0;  // a window that went away between the listing and the look at it
}

}  // namespace

VirtualXServer::VirtualXServer() {
  // A server that said it was ready but takes no client is started again on another number.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!start()) continue;
    if (Display* probe = XOpenDisplay(display_.c_str())) {
      XCloseDisplay(probe);
      return;
    }
    stop();
  }
  display_.clear();
}

bool VirtualXServer::start() {
  int ready[2];
  if (pipe(ready) != 0) return false;
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const std::string fd = std::to_string(ready[1]);
  pid_ = fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // -noreset: an X server resets whenever its last client leaves, refusing connections
    // meanwhile, and the test's own looks at the screen come and go while lavalamp connects.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(ready[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  pollfd wait_for{ready[0], POLLIN, 0};
  while (pid_ > 0 && poll(&wait_for, 1, 15000) > 0) {
    char c;
    if (::read(ready[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(ready[0]);
  if (number.empty()) {
    stop();
    return false;
  }
  display_ = ":" + number;
  return true;
}

VirtualXServer::~VirtualXServer() {
  stop();
}

namespace {

// The mapped top-level window whose title begins with this one (the rest says how far the
// painting has come), 0 when there is none.
Window find_window(Display* x, const std::string& title) {
  Window found = 0;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    char* name = nullptr;
    if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
        XFetchName(x, children[i], &name) && name && std::string_view(name).starts_with(title)) {
      found = children[i];
    }
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// A connection only for one look or one key: none stays open to see the server stopped.
template <typename F>
bool with_connection(const std::string& display, F&& use) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XSetErrorHandler(&ignore_x_error);
  const bool result = use(x);
  XCloseDisplay(x);
  return result;
}

}  // namespace

bool VirtualXServer::shows_window(const std::string& title) const {
  return running() &&
         with_connection(display_, [&](Display* x) { return find_window(x, title) != 0; });
}

std::string VirtualXServer::window_title(const std::string& title_start) const {
  std::string title;
  if (running()) {
    with_connection(display_, [&](Display* x) {
      char* name = nullptr;
      const Window window = find_window(x, title_start);
      if (window && XFetchName(x, window, &name) && name) title = name;
      if (name) XFree(name);
      return true;
    });
  }
  return title;
}

bool VirtualXServer::press_key(const std::string& title, const char* key_name) const {
  return running() && with_connection(display_, [&](Display* x) {
           const Window window = find_window(x, title);
           if (!window) return false;
           XKeyEvent key{};
           key.display = x;
           key.window = window;
           key.root = DefaultRootWindow(x);
           key.same_screen = True;
           key.keycode = XKeysymToKeycode(x, XStringToKeysym(key_name));
           for (const int type : {KeyPress, KeyRelease}) {
             key.type = type;
             XSendEvent(x, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                        reinterpret_cast<XEvent*>(&key));
           }
           XSync(x, False);
           return true;
         });
}

void VirtualXServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace reliability
