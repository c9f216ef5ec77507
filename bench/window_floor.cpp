// The least a window showing the lamp can cost: a 320 x 200 indexed picture, its 256-entry
// palette turned one entry every 4th frame, scaled nearest-neighbour straight into the window's
// surface (one copy, no other buffer) and handed to the display, 70 times a second. Nothing
// else: no emulated PC, no program, no keys. scripts/measure-window.sh runs it beside lavalamp.
//
// Usage: window_floor [WIDTH HEIGHT]   (1280 x 960 by default); ends on SIGTERM or SIGINT.
#include <SDL.h>
#include <time.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

volatile std::sig_atomic_t stop = 0;

void on_signal(int) {
  stop = 1;
}

constexpr int source_width = 320;
constexpr int source_height = 200;
constexpr long frame_period_ns = 1'000'000'000L / 70;

void add_ns(timespec& t, long ns) {
  t.tv_nsec += ns;
  while (t.tv_nsec >= 1'000'000'000L) {
    t.tv_nsec -= 1'000'000'000L;
    ++t.tv_sec;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
  const int height = argc > 2 ? std::atoi(argv[2]) : 960;
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The surface straight to the X server, not through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("window floor", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (!window) {
    std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
    return 1;
  }
  // A field of bands, as the lamp's.
  std::vector<std::uint8_t> pixels(source_width * source_height);
  for (int y = 0; y < source_height; ++y)
    for (int x = 0; x < source_width; ++x) pixels[y * source_width + x] = std::uint8_t(x + 3 * y);
  std::array<std::uint8_t, 256> ramp{};
  for (int i = 0; i < 256; ++i) ramp[i] = std::uint8_t(i < 128 ? 2 * i : 2 * (255 - i));
  std::vector<int> source_x(width);
  for (int x = 0; x < width; ++x) source_x[x] = x * source_width / width;

  std::array<std::uint32_t, 256> colours{};
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (long frame = 0; !stop; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface && surface->format->BytesPerPixel == 4) {
      const int step = static_cast<int>(frame / 4);
      for (int i = 0; i < 256; ++i) {
        const std::uint8_t red = ramp[(i + step) & 0xFF];
        colours[i] = SDL_MapRGB(surface->format, red, 0, 0);
      }
      for (int y = 0; y < surface->h; ++y) {
        const std::uint8_t* row = pixels.data() + (y * source_height / surface->h) * source_width;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     std::size_t(y) * surface->pitch);
        for (int x = 0; x < surface->w && x < width; ++x) out[x] = colours[row[source_x[x]]];
      }
      SDL_UpdateWindowSurface(window);
    }
    add_ns(due, frame_period_ns);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
