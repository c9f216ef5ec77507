// lavalamp-capture: the program run headless in virtual time, written out as pictures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "host/capture/capture_arguments.h"
#include "host/capture/capture_session.h"
#include "host/capture/gif_timing.h"
#include "host/capture/progress_line.h"
#include "host/capture/run_progress.h"
#include "image/gif_writer.h"
#include "image/png_writer.h"

namespace {

constexpr int exit_refused = 2;
constexpr int exit_failed = 1;

bool write_gif(const host::CaptureOptions& options, image::PaletteAnimation animation,
               bool on_terminal) {
  std::optional<host::ProgressLine> line;
  if (on_terminal) line.emplace();
  const int frames = static_cast<int>(animation.palettes.size());
  const auto shown = [&](int written) {
    if (line) {
      line->show("lavalamp-capture: encoding the GIF, frame " + std::to_string(written) + " of " +
                 std::to_string(frames));
    }
  };
  std::string error;
  if (!image::write_animated_gif(animation, options.gif_path, shown, error)) {
    if (line) line->clear();
    std::fprintf(stderr, "lavalamp-capture: cannot write %s: %s\n", options.gif_path.c_str(),
                 error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const host::CaptureArguments arguments = host::parse_capture_arguments(argc, argv);
  switch (arguments.outcome) {
    case host::CaptureArguments::Outcome::help:
      std::fputs(host::capture_usage(), stdout);
      return 0;
    case host::CaptureArguments::Outcome::refused:
      std::fprintf(stderr, "%s\n", arguments.refusal.c_str());
      return exit_refused;
    case host::CaptureArguments::Outcome::run:
      break;
  }
  const host::CaptureOptions& options = arguments.options;

  // The program's clock turns the calendar into local time and back; in UTC that round trip is
  // exact everywhere, so the seed, and the picture, depend on the arguments alone.
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::int64_t time = options.time.value_or(static_cast<std::int64_t>(std::time(nullptr)));
  std::printf("time: %lld\n", static_cast<long long>(time));
  std::fflush(stdout);

  const bool on_terminal = isatty(STDERR_FILENO) == 1;
  host::CaptureSession session(
      {options.points, options.bandwidth, time, options.steps, !options.gif_path.empty()});
  host::CaptureResult result;
  {
    std::optional<host::RunProgress> progress;
    if (on_terminal) progress.emplace(session.machine(), options.steps);
    result = session.run();
  }
  if (result.exit_status != 0 || !result.screen_taken) {
    std::fprintf(stderr, "lavalamp-capture: the program ended with status %d: %s",
                 result.exit_status, result.program_errors.c_str());
    return exit_failed;
  }

  image::IndexedImage picture = options.scale
                                    ? image::scale_screen(result.screen.pixels, *options.scale)
                                    : image::unscaled_screen(result.screen.pixels);
  bool ok = true;
  if (!options.png_path.empty()) {
    std::string error;
    if (!image::write_indexed_png(picture, result.screen.palette, options.png_path, error)) {
      std::fprintf(stderr, "lavalamp-capture: cannot write %s: %s\n", options.png_path.c_str(),
                   error.c_str());
      ok = false;
    }
  }
  if (!options.gif_path.empty()) {
    const int frames = static_cast<int>(result.step_palettes.size());
    ok = write_gif(options,
                   {std::move(picture), std::move(result.step_palettes),
                    host::step_delays_centiseconds(frames)},
                   on_terminal) &&
         ok;
  }
  return ok ? 0 : exit_failed;
}
