// Checks a screenshot of lavalamp's window against the emulated screen.
//
//   window_shot_check picture SHOT.ppm X Y W H POINTS BANDWIDTH FIRST_SECOND LAST_SECOND
//     The window at X,Y (W x H on the screen) shows, in its letterboxed 4:3 rectangle, the field
//     the program paints for these answers with its random source seeded in one of the calendar
//     seconds given, in the red ramp rotated by some number of steps, widened to 8 bits; the bars
//     around it are black.
//   window_shot_check moving SHOT1.ppm SHOT2.ppm X Y W H
//     The picture changed between the two screenshots: the palette rotates.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/window/window_scaling.h"
#include "pc/dac_colour.h"
#include "pc_fixture.h"
#include "ramp_fixture.h"

namespace {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

std::optional<Image> read_ppm(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  if (magic != "P6") return std::nullopt;
  auto next_number = [&in]() {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int value = -1;
    in >> value;
    return value;
  };
  Image image;
  image.width = next_number();
  image.height = next_number();
  const int max_value = next_number();
  in.get();  // the single whitespace before the samples
  if (image.width <= 0 || image.height <= 0 || (max_value != 255 && max_value != 65535)) {
    return std::nullopt;
  }
  // 16-bit samples (ImageMagick's Q16 writes them) are big-endian, an 8-bit value v as v * 257.
  const std::size_t bytes_per_sample = max_value == 255 ? 1 : 2;
  std::vector<std::uint8_t> samples(std::size_t(image.width) * image.height * 3 * bytes_per_sample);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size()));
  if (!in) return std::nullopt;
  image.rgb.resize(samples.size() / bytes_per_sample);
  for (std::size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = samples[i * bytes_per_sample];
  return image;
}

// The letterboxed rectangle on the screen for a window there.
host::PixelRect picture_on_screen(int x, int y, int w, int h) {
  host::PixelRect r = host::letterbox({w, h});
  r.x += x;
  r.y += y;
  return r;
}

// The screen pixel at the centre of emulated pixel (ex, ey): the smooth last step of the scaling
// leaves it the colour of that pixel alone.
const std::uint8_t* sample(const Image& shot, const host::PixelRect& r, int ex, int ey) {
  const int x = r.x + int((ex + 0.5) * r.width / host::emulated_screen.width);
  const int y = r.y + int((ey + 0.5) * r.height / host::emulated_screen.height);
  return shot.at(x, y);
}

// The palette indices the program paints for these answers and this calendar second.
pc::ScreenPixels field_for(int points, int bandwidth, std::int64_t second) {
  testing_pc::VirtualPc pc(
      {.input = std::to_string(points) + "\n" + std::to_string(bandwidth) + "\n",
       .calendar_epoch = second});
  pc.machine().keyboard().press({0x1B, 0x01});  // ends the run at the first key test
  pc.run_program();
  pc::ScreenPixels pixels;
  pc.machine().video_memory().copy_screen(pixels);
  return pixels;
}

int check_picture(char** argv) {
  const auto shot = read_ppm(argv[0]);
  if (!shot) {
    std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[0]);
    return 1;
  }
  const int wx = std::atoi(argv[1]), wy = std::atoi(argv[2]);
  const int ww = std::atoi(argv[3]), wh = std::atoi(argv[4]);
  const int points = std::atoi(argv[5]), bandwidth = std::atoi(argv[6]);
  const std::int64_t first = std::atoll(argv[7]), last = std::atoll(argv[8]);
  if (wx < 0 || wy < 0 || wx + ww > shot->width || wy + wh > shot->height) {
    std::fprintf(stderr, "the window %dx%d+%d+%d is not all on the screen\n", ww, wh, wx, wy);
    return 1;
  }
  const host::PixelRect r = picture_on_screen(wx, wy, ww, wh);
  std::printf("window %dx%d+%d+%d, picture %dx%d+%d+%d\n", ww, wh, wx, wy, r.width, r.height, r.x,
              r.y);
  int failures = 0;

  // The bars are black.
  long lit_bar_pixels = 0;
  for (int y = wy; y < wy + wh; ++y) {
    for (int x = wx; x < wx + ww; ++x) {
      if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) continue;
      const std::uint8_t* p = shot->at(x, y);
      if (p[0] | p[1] | p[2]) ++lit_bar_pixels;
    }
  }
  if (lit_bar_pixels) {
    std::printf("FAIL: %ld pixels of the black bars are lit\n", lit_bar_pixels);
    ++failures;
  }

  // The picture reaches its rectangle's left and top edges.
  bool left_lit = false, top_lit = false;
  for (int y = r.y; y < r.y + r.height; ++y) left_lit |= shot->at(r.x, y)[0] != 0;
  for (int x = r.x; x < r.x + r.width; ++x) top_lit |= shot->at(x, r.y)[0] != 0;
  if (!left_lit || !top_lit) {
    std::printf("FAIL: the picture does not begin at its rectangle's %s edge\n",
                left_lit ? "top" : "left");
    ++failures;
  }

  // Every emulated pixel is pure red...
  int not_red = 0;
  for (int ey = 0; ey < host::emulated_screen.height; ++ey) {
    for (int ex = 0; ex < host::emulated_screen.width; ++ex) {
      const std::uint8_t* p = sample(*shot, r, ex, ey);
      if (p[1] != 0 || p[2] != 0) ++not_red;
    }
  }
  if (not_red) {
    std::printf("FAIL: %d emulated pixels are not pure red\n", not_red);
    ++failures;
  }

  // ...and is the ramp's red for its palette index, rotated by the same number of steps for all.
  // Mid-step, a quarter of the entries has moved one place further than the rest.
  const auto ramp = testing_pc::expected_ramp();
  std::array<std::uint8_t, 256> wide{};
  for (int i = 0; i < 256; ++i) wide[i] = pc::widen_6_to_8(ramp[i]);
  const int total = host::emulated_screen.width * host::emulated_screen.height;
  int best = -1;
  std::int64_t best_second = 0;
  int best_steps = 0;
  for (std::int64_t second = first; second <= last; ++second) {
    const pc::ScreenPixels field = field_for(points, bandwidth, second);
    for (int steps = 0; steps < 256; ++steps) {
      // A wrong seed or step count is given up after 1% of misses.
      int matching = 0, missing = 0;
      for (int i = 0; i < total && missing * 100 <= total; ++i) {
        const int ex = i % host::emulated_screen.width, ey = i / host::emulated_screen.width;
        const int index = field[i];
        const std::uint8_t red = sample(*shot, r, ex, ey)[0];
        if (red == wide[(index - steps) & 255] || red == wide[(index - steps - 1) & 255]) {
          ++matching;
        } else {
          ++missing;
        }
      }
      if (matching > best) {
        best = matching;
        best_second = second;
        best_steps = steps;
      }
    }
  }
  std::printf("best match: seed second %lld, %d steps: %d of %d emulated pixels\n",
              static_cast<long long>(best_second), best_steps, best, total);
  if (best != total) {
    std::printf("FAIL: the picture is not the emulated screen\n");
    ++failures;
  }
  return failures ? 1 : 0;
}

int check_moving(char** argv) {
  const auto a = read_ppm(argv[0]);
  const auto b = read_ppm(argv[1]);
  if (!a || !b || a->width != b->width || a->height != b->height) {
    std::fputs("cannot read both screenshots at one size\n", stderr);
    return 1;
  }
  const host::PixelRect r = picture_on_screen(std::atoi(argv[2]), std::atoi(argv[3]),
                                              std::atoi(argv[4]), std::atoi(argv[5]));
  int changed = 0;
  const int total = host::emulated_screen.width * host::emulated_screen.height;
  for (int ey = 0; ey < host::emulated_screen.height; ++ey) {
    for (int ex = 0; ex < host::emulated_screen.width; ++ex) {
      changed += sample(*a, r, ex, ey)[0] != sample(*b, r, ex, ey)[0];
    }
  }
  std::printf("%d of %d emulated pixels changed between the screenshots\n", changed, total);
  if (changed * 10 < total) {
    std::printf("FAIL: the palette does not seem to rotate\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "picture" && argc == 11) return check_picture(argv + 2);
  if (mode == "moving" && argc == 8) return check_moving(argv + 2);
  std::fputs(
      "usage: window_shot_check picture SHOT.ppm X Y W H POINTS BANDWIDTH FIRST_SECOND "
      "LAST_SECOND\n"
      "       window_shot_check moving SHOT1.ppm SHOT2.ppm X Y W H\n",
      stderr);
  return 2;
}
