#include "host/capture/capture_arguments.h"

#include <charconv>
#include <string_view>

#include "host/dialogue_answer.h"
#include "image/picture_scaling.h"
#include "sim/blob_field.h"
#include "sim/run_parameters.h"

namespace host {
namespace {

constexpr std::string_view tool = "lavalamp-capture";

// One line, whatever the arguments it quotes hold: a control character shows as '?'.
std::string refusal(std::string_view text) {
  std::string line = std::string(tool) + ": ";
  for (const char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return line;
}

// A plain decimal number within [low, high], the whole argument.
std::optional<std::int64_t> decimal_in(std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

std::string range_refusal(std::string_view option, std::string_view what, std::int64_t low,
                          std::int64_t high, std::string_view given) {
  return refusal(std::string(option) + " must be " + std::string(what) + " from " +
                 std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                 std::string(given) + "'");
}

// The dialogue's own refusal, under this tool's name. An answer missing here is an option
// missing, which the dialogue has no words for.
std::optional<std::string> refuse_answers(const std::optional<std::string>& points,
                                          const std::optional<std::string>& bandwidth,
                                          CaptureOptions& options) {
  if (!points || points->empty()) {
    return refusal("give the number of points with --points N (1 to " +
                   std::to_string(sim::max_blob_count) + ")");
  }
  sim::RunParameters parameters = {};
  parameters.blob_count = dialogue_number(*points);
  if (bandwidth && !bandwidth->empty()) {
    parameters.bandwidth = dialogue_number(*bandwidth);
  } else if (parameters.blob_count.read) {
    return refusal("give the bandwidth with --bandwidth B (-32768 to 32767, not 0)");
  }
  char reason[200];
  if (sim::refuse_parameters(parameters, reason, sizeof reason)) return refusal(reason);
  options.points = parameters.blob_count.value;
  options.bandwidth = parameters.bandwidth.value;
  return std::nullopt;
}

struct Values {
  std::optional<std::string> points, bandwidth, time, steps, every, png, gif, scale;

  std::optional<std::string>* named(std::string_view name) {
    if (name == "--points") return &points;
    if (name == "--bandwidth") return &bandwidth;
    if (name == "--time") return &time;
    if (name == "--steps") return &steps;
    if (name == "--every") return &every;
    if (name == "--png") return &png;
    if (name == "--gif") return &gif;
    if (name == "--scale") return &scale;
    return nullptr;
  }
};

CaptureArguments refused(std::string text) {
  return {CaptureArguments::Outcome::refused, {}, std::move(text)};
}

}  // namespace

CaptureArguments parse_capture_arguments(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return {CaptureArguments::Outcome::help, {}, {}};
  }

  Values values;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string>* slot = arg.starts_with("--") ? values.named(name) : nullptr;
    if (!slot) {
      return refused(refusal(arg.starts_with("-")
                                 ? "unknown option '" + std::string(name) + "'; see --help"
                                 : "unexpected argument '" + std::string(arg) + "'; see --help"));
    }
    if (*slot) return refused(refusal(std::string(name) + " is given twice"));
    if (equals != std::string_view::npos) {
      *slot = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
      *slot = std::string(argv[++i]);
    } else {
      return refused(refusal(std::string(name) + " needs a value"));
    }
  }

  CaptureArguments result{CaptureArguments::Outcome::run, {}, {}};
  CaptureOptions& options = result.options;
  if (auto answers = refuse_answers(values.points, values.bandwidth, options)) {
    return refused(std::move(*answers));
  }
  if (values.time) {
    options.time = decimal_in(*values.time, 0, max_capture_time);
    if (!options.time) {
      return refused(
          range_refusal("--time", "a whole number of seconds", 0, max_capture_time, *values.time));
    }
  }
  if (values.steps) {
    const auto steps = decimal_in(*values.steps, 0, max_capture_steps);
    if (!steps) {
      return refused(
          range_refusal("--steps", "a whole number", 0, max_capture_steps, *values.steps));
    }
    options.steps = static_cast<int>(*steps);
  }
  if (values.every) {
    const auto every = decimal_in(*values.every, 1, max_capture_steps);
    if (!every) {
      return refused(
          range_refusal("--every", "a whole number", 1, max_capture_steps, *values.every));
    }
    options.every = static_cast<int>(*every);
  }
  if (values.scale) {
    const auto scale =
        decimal_in(*values.scale, image::min_picture_scale, image::max_picture_scale);
    if (!scale) {
      return refused(range_refusal("--scale", "a whole number", image::min_picture_scale,
                                   image::max_picture_scale, *values.scale));
    }
    options.scale = static_cast<int>(*scale);
  }
  for (auto [option, path] : {std::pair{"--png", &values.png}, std::pair{"--gif", &values.gif}}) {
    if (*path && (path->value().empty() || path->value().starts_with("--"))) {
      return refused(refusal(std::string(option) + " needs a file name"));
    }
  }
  options.png_path = values.png.value_or("");
  options.gif_path = values.gif.value_or("");
  if (options.png_path.empty() && options.gif_path.empty()) {
    return refused(refusal("nothing to write; give --png FILE, --gif FILE or both"));
  }
  if (options.png_path == "-" && options.gif_path == "-") {
    return refused(refusal("only one of --png and --gif can go to standard output"));
  }
  if (options.png_path == options.gif_path) {
    return refused(refusal("--png and --gif name the same file"));
  }
  if (values.every && options.gif_path.empty()) {
    return refused(refusal("--every chooses the frames of a GIF; give --gif FILE"));
  }
  if (!options.gif_path.empty() && options.steps == 0) {
    return refused(refusal("--gif needs at least one step; --steps 0 runs none"));
  }
  return result;
}

std::string capture_usage() {
  const std::string cycle = std::to_string(sim::steps_per_cycle);
  return R"(usage: lavalamp-capture --points N --bandwidth B [--time SECONDS] [--steps K]
                        [--png FILE] [--gif FILE] [--every N] [--scale S]

Runs the lava lamp headless in virtual time and writes pictures of it.

  --points N      the answer to "How many points?", 1 to 7281
  --bandwidth B   the answer to "Bandwidth?", -32768 to 32767 but not 0
                  (both as typed at the prompts: 0x for hexadecimal, a leading 0
                  for octal)
  --time SECONDS  the calendar time the program's clock reads, in seconds since
                  1970 UTC, 0 to 2147483647; it seeds the points. Default: now.
                  The time used is printed as "time: SECONDS", on standard
                  output, or on standard error when a picture goes there; a
                  line that cannot be written fails the run.
  --steps K       palette rotation steps before the key is pressed, 0 to 100000;
                  default )" +
         cycle + R"(, one whole cycle: after )" + cycle +
         R"( steps the lamp is
                  back where it began, so more steps only repeat it; 0: the
                  key waits before the first step
  --png FILE      the screen when the key is taken, as an 8-bit paletted PNG:
                  pixel values are the video memory's, the palette the VGA's
  --gif FILE      the animation as a looping GIF, one frame per step, each
                  showing the palette of that step; 17.52 steps a second
  --every N       a GIF frame for every Nth step only, 1 to 100000, each
                  standing for its N steps, so the lamp flows as fast in fewer
                  frames; default 1
  --scale S       enlarge the pictures S times wide and 1.2 S times tall, 1 to
                  10 (1: 320 x 240, 5: 1600 x 1200); without it they are the
                  320 x 200 screen as stored
  --help          this text

At least one of --png and --gif is needed; FILE may be - for standard output
(for one of the two). Options may also be written as --name=VALUE.

A file is replaced only by a whole picture: it is written beside the file and
renamed over it when complete; a symbolic link is followed, not replaced; a
FIFO or a device is written in place. Ctrl-C leaves everything as it was.

Bad arguments are refused with one line on standard error and exit status 2; a
picture that cannot be written ends the run with exit status 1 (checked before
the painting starts, where it can be); a signal ends it with 128 + the signal.
)";
}

}  // namespace host
