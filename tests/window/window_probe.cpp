// Watches a band of the screen until some pixel in it is lit (not black), for timing how soon
// lavalamp's picture appears; prints that moment as milliseconds of the real-time clock. Reads
// the screen in-process every millisecond, so the watching costs next to nothing.
//
// Usage: window_probe X Y WIDTH HEIGHT TIMEOUT_MS   (on $DISPLAY); exit 1 on timeout
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

bool lit(XImage* image) {
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if (XGetPixel(image, x, y) & 0xFFFFFF) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: window_probe X Y WIDTH HEIGHT TIMEOUT_MS\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const unsigned width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  const long long deadline = now_ms() + std::atoll(argv[5]);
  const Window root = DefaultRootWindow(display);
  while (now_ms() < deadline) {
    XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
    const bool found = image && lit(image);
    if (image) XDestroyImage(image);
    if (found) {
      std::printf("%lld\n", now_ms());
      return 0;
    }
    const timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
  }
  return 1;
}
