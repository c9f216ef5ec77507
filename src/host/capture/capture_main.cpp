// lavalamp-capture: the program run headless in virtual time, written out as pictures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "host/capture/capture_arguments.h"
#include "host/capture/capture_session.h"
#include "host/capture/gif_size_estimate.h"
#include "host/capture/gif_timing.h"
#include "host/capture/progress_line.h"
#include "host/capture/run_progress.h"
#include "host/capture/signal_ending.h"
#include "host/resource_unavailable.h"
#include "image/descriptor_writer.h"
#include "image/gif_writer.h"
#include "image/output_file.h"
#include "image/png_writer.h"

namespace {

constexpr int exit_refused = 2;
constexpr int exit_failed = 1;

void report_unwritable(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "lavalamp-capture: cannot write %s: %s\n", path.c_str(), why.c_str());
}

// Which of standard output and error the tool was started with.
struct StandardDescriptors {
  bool output_open = false;
  bool error_open = false;
};

// Standard input, output and error the tool was started without are given /dev/null, so that no
// descriptor the tool opens takes their numbers.
StandardDescriptors hold_standard_descriptors() {
  const StandardDescriptors held{::fcntl(STDOUT_FILENO, F_GETFD) != -1,
                                 ::fcntl(STDERR_FILENO, F_GETFD) != -1};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);  // the lowest free number: fd
  }
  return held;
}

// The time line is all a user needs to make the pictures again, so a line that does not get out
// whole (standard output full, closed, or a pipe nobody reads) ends the run as an unwritable
// picture does. Written straight to the descriptor, so that its failure is known here.
bool tell_time(std::int64_t time, bool on_standard_error, const StandardDescriptors& standard) {
  const std::string line = "time: " + std::to_string(time) + "\n";
  const char* const where = on_standard_error ? "standard error" : "standard output";
  std::string why;
  if (!(on_standard_error ? standard.error_open : standard.output_open)) {
    why = std::string(where) + " is closed";
  } else {
    image::DescriptorWriter out(on_standard_error ? STDERR_FILENO : STDOUT_FILENO);
    if (out.write(line.data(), line.size()) && out.flush()) return true;
    why = out.failure();
  }
  std::fprintf(stderr, "lavalamp-capture: cannot write \"%.*s\" to %s: %s\n",
               static_cast<int>(line.size() - 1), line.c_str(), where, why.c_str());
  return false;
}

// A picture the run writes: the path it was given, and the file once prepared.
struct Output {
  const std::string& path;
  std::optional<image::OutputFile> file;

  // Made ready before any work, so that a path that cannot take the picture is told at once.
  bool prepare(bool standard_output_open) {
    if (path.empty()) return true;
    if (path == "-" && !standard_output_open) {
      report_unwritable(path, "standard output is closed");
      return false;
    }
    image::Result<image::OutputFile> prepared = image::OutputFile::prepare(path);
    if (!prepared) {
      report_unwritable(path, prepared.error());
      return false;
    }
    file.emplace(std::move(*prepared));
    return true;
  }

  // The picture written through the file, up to the commit: `encode(fd)` gives a Result<>.
  template <typename Encode>
  bool write(Encode&& encode) {
    const image::Result<> written = [&]() -> image::Result<> {
      const image::Result<int> fd = file->open_for_writing();
      if (!fd) return image::Failure{fd.error()};
      if (image::Result<> encoded = encode(*fd); !encoded) return encoded;
      return file->finish();
    }();
    if (!written) report_unwritable(path, written.error());
    return static_cast<bool>(written);
  }

  // The written picture put in place; nothing to do for a picture not asked for.
  bool commit() {
    if (!file) return true;
    const image::Result<> committed = file->commit();
    if (!committed) report_unwritable(path, committed.error());
    return static_cast<bool>(committed);
  }
};

bool write_gif(Output& gif, const image::PaletteAnimation& animation, bool on_terminal) {
  std::optional<host::ProgressLine> line;
  if (on_terminal) line.emplace();
  const int frames = static_cast<int>(animation.palettes.size());
  host::GifSizeEstimate estimate(frames);
  const auto shown = [&](int written, std::int64_t bytes) {
    if (!line) return;
    estimate.frame_written(written, bytes);
    line->show("lavalamp-capture: encoding the GIF, frame " + std::to_string(written) + " of " +
               std::to_string(frames) + estimate.told_if_large());
  };
  return gif.write([&](int fd) {
    image::Result<> written = image::write_animated_gif(animation, fd, shown);
    if (line) line->clear();
    return written;
  });
}

}  // namespace

int main(int argc, char** argv) {
  const StandardDescriptors standard = hold_standard_descriptors();
  const host::CaptureArguments arguments = host::parse_capture_arguments(argc, argv);
  switch (arguments.outcome) {
    case host::CaptureArguments::Outcome::help: {
      const std::string usage = host::capture_usage();
      image::DescriptorWriter out(STDOUT_FILENO);
      if (out.write(usage.data(), usage.size()) && out.flush()) return 0;
      std::fprintf(stderr, "lavalamp-capture: cannot write the usage to standard output: %s\n",
                   out.failure().c_str());
      return exit_failed;
    }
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

  const bool on_terminal = isatty(STDERR_FILENO) == 1;
  // Declared before the ending, so that they outlive its watcher.
  Output png{options.png_path, {}};
  Output gif{options.gif_path, {}};
  const std::array<Output*, 2> outputs{&png, &gif};
  std::optional<host::SignalEnding> ending;
  try {
    ending.emplace([&] {
      for (const Output* output : outputs) {
        if (output->file) output->file->remove_temporary();
      }
      if (on_terminal) std::fputs("\r\033[K", stderr);  // a progress line, if one stands
    });
  } catch (const host::ResourceUnavailable& failure) {
    std::fprintf(stderr, "lavalamp-capture: %s\n", failure.what());
    return exit_failed;
  }
  if (!ending->hold(
          [&] { return png.prepare(standard.output_open) && gif.prepare(standard.output_open); })) {
    return exit_failed;
  }
  if (png.file && gif.file && png.file->same_file_as(*gif.file)) {
    std::fputs("lavalamp-capture: --png and --gif name the same file\n", stderr);
    return exit_refused;
  }

  const std::int64_t time = options.time.value_or(static_cast<std::int64_t>(std::time(nullptr)));
  const bool picture_on_stdout = std::ranges::any_of(outputs, [](const Output* output) {
    return output->file && output->file->reaches_standard_output();
  });
  // A run stopped here leaves every file as it was: the temporary files go with the outputs.
  if (!tell_time(time, picture_on_stdout, standard)) return exit_failed;

  host::CaptureSession session(
      {options.points, options.bandwidth, time, options.steps, gif.file.has_value()});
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
  bool written = !png.file || png.write([&](int fd) {
    return image::write_indexed_png(picture, result.screen.palette, fd);
  });
  if (gif.file) {
    image::PaletteAnimation animation{std::move(picture), {}, {}};
    for (const int step : host::frame_steps(options.steps, options.every)) {
      animation.palettes.push_back(result.step_palettes[static_cast<std::size_t>(step)]);
    }
    animation.delays = host::frame_delays_centiseconds(options.steps, options.every);
    written = write_gif(gif, animation, on_terminal) && written;
  }

  // The pictures replace their files together, and only once both are whole: a run that fails
  // leaves every file as it was (what went to a FIFO or standard output has gone, though).
  if (!written) return exit_failed;
  const bool committed = ending->hold([&] {
    bool ok = true;
    for (Output* output : outputs) ok = output->commit() && ok;
    return ok;
  });
  return committed ? 0 : exit_failed;
}
