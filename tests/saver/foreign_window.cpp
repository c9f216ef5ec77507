// A window of another client's, as xscreensaver makes one for its hack: mapped, with a background
// colour of its own, its id printed in hexadecimal once it shows. Lives until standard input ends.
//
//   foreign_window WIDTH HEIGHT X Y 0xRRGGBB
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: foreign_window WIDTH HEIGHT X Y 0xRRGGBB\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("foreign_window: no display\n", stderr);
    return 1;
  }
  const unsigned long background = std::strtoul(argv[5], nullptr, 16);  // a 24-bit TrueColor pixel
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), std::atoi(argv[3]),
                                            std::atoi(argv[4]), std::atoi(argv[1]),
                                            std::atoi(argv[2]), 0, 0, background);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager moves it, as xscreensaver's
  XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
  XSelectInput(display, window, StructureNotifyMask);
  XMapRaised(display, window);
  for (XEvent event; XNextEvent(display, &event) == 0 && event.type != MapNotify;) {
  }
  std::printf("0x%lx\n", window);
  std::fflush(stdout);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
