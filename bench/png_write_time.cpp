// The time the PNG writer takes for one lamp picture, as lavalamp-capture makes it: the program
// run headless for its 128 steps, then its screen written five times; prints the best time in
// milliseconds. The file written is left at PATH, byte for byte the tool's own PNG.
//
// Usage: png_write_time POINTS BANDWIDTH TIME SCALE PATH   (SCALE 0: unscaled, 320 x 200)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/capture/capture_session.h"
#include "image/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fputs("usage: png_write_time POINTS BANDWIDTH TIME SCALE PATH\n", stderr);
    return 2;
  }
  setenv("TZ", "UTC0", 1);  // as the tool runs the program's clock
  const auto points = static_cast<std::int16_t>(std::atoi(argv[1]));
  const auto bandwidth = static_cast<std::int16_t>(std::atoi(argv[2]));
  const std::int64_t time = std::atoll(argv[3]);
  const int scale = std::atoi(argv[4]);
  host::CaptureSession session({points, bandwidth, time, 128, false});
  const host::CaptureResult result = session.run();
  if (result.exit_status != 0 || !result.screen_taken) {
    std::fputs("png_write_time: the program did not run to its end\n", stderr);
    return 1;
  }
  const image::IndexedImage picture = scale > 0 ? image::scale_screen(result.screen.pixels, scale)
                                                : image::unscaled_screen(result.screen.pixels);
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const int fd = ::open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror(argv[5]);
      return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const image::Result<> written = image::write_indexed_png(picture, result.screen.palette, fd);
    const auto end = std::chrono::steady_clock::now();
    ::close(fd);
    if (!written) {
      std::fprintf(stderr, "png_write_time: %s\n", written.error().c_str());
      return 1;
    }
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::printf("%.1f\n", best);
  return 0;
}
