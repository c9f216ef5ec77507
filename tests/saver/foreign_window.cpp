// A window of another client's, as xscreensaver makes one for its hack: mapped, with a background
// colour of its own, its id printed in hexadecimal once it shows. Lives until standard input ends.
// Given a contents colour, it fills the window with that whenever the window is exposed, as a
// client draws what its window shows.
//
//   foreign_window WIDTH HEIGHT X Y 0xRRGGBB [0xRRGGBB]
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fputs("usage: foreign_window WIDTH HEIGHT X Y 0xRRGGBB [0xRRGGBB]\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("foreign_window: no display\n", stderr);
    return 1;
  }
  const unsigned long background = std::strtoul(argv[5], nullptr, 16);  // a 24-bit TrueColor pixel
  const bool has_contents = argc == 7;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), std::atoi(argv[3]),
                                            std::atoi(argv[4]), std::atoi(argv[1]),
                                            std::atoi(argv[2]), 0, 0, background);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager moves it, as xscreensaver's
  XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
  XSelectInput(display, window, StructureNotifyMask | (has_contents ? ExposureMask : 0));
  GC contents = XCreateGC(display, window, 0, nullptr);
  if (has_contents) XSetForeground(display, contents, std::strtoul(argv[6], nullptr, 16));
  XMapRaised(display, window);
  bool shown = false;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const bool painted = event.type == Expose && event.xexpose.count == 0;
      if (painted) XFillRectangle(display, window, contents, 0, 0, 0xFFFF, 0xFFFF);
      // Shown once mapped, and with contents once they are drawn.
      if (!shown && (has_contents ? painted : event.type == MapNotify)) {
        shown = true;
        XSync(display, False);  // what it drew on being mapped is on the screen
        std::printf("0x%lx\n", window);
        std::fflush(stdout);
      }
    }
    XFlush(display);
    if (poll(fds, 2, -1) < 0) break;
    if (fds[0].revents) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) break;
    }
  }
  XFreeGC(display, contents);
  XCloseDisplay(display);
  return 0;
}
