// Arbitrary command lines for lavalamp-capture: the input split at NUL bytes into arguments. The
// parser's promises are checked on every one: an outcome of its three, a refusal of one line
// under the tool's name, options within their ranges when it runs, the answers to the dialogue
// read as the dialogue reads them, and the options written back out, in either spelling, parsed
// to the same options.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue_notation.h"
#include "host/capture/capture_arguments.h"
#include "image/picture_scaling.h"

namespace {

constexpr std::size_t max_arguments = 16;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "parse_capture_arguments: %s\n", what);
  std::abort();
}

host::CaptureArguments parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"lavalamp-capture"};
  for (const auto& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return host::parse_capture_arguments(static_cast<int>(argv.size() - 1), argv.data());
}

bool same(const host::CaptureOptions& a, const host::CaptureOptions& b) {
  return a.points == b.points && a.bandwidth == b.bandwidth && a.time == b.time &&
         a.steps == b.steps && a.every == b.every && a.png_path == b.png_path &&
         a.gif_path == b.gif_path && a.scale == b.scale;
}

// The options as a command line: "--name=value" or "--name value".
std::vector<std::string> written_out(const host::CaptureOptions& o, bool with_equals) {
  std::vector<std::string> out;
  auto add = [&](const char* name, const std::string& value) {
    if (with_equals) {
      out.push_back(std::string(name) + "=" + value);
    } else {
      out.push_back(name);
      out.push_back(value);
    }
  };
  add("--points", std::to_string(o.points));
  add("--bandwidth", std::to_string(o.bandwidth));
  if (o.time) add("--time", std::to_string(*o.time));
  add("--steps", std::to_string(o.steps));
  if (!o.gif_path.empty()) add("--every", std::to_string(o.every));
  if (!o.png_path.empty()) add("--png", o.png_path);
  if (!o.gif_path.empty()) add("--gif", o.gif_path);
  if (o.scale) add("--scale", std::to_string(*o.scale));
  return out;
}

// The value the command line gives an option, in either spelling; the last one when repeated.
std::optional<std::string> value_of(const std::vector<std::string>& arguments,
                                    std::string_view name) {
  std::optional<std::string> value;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    if (a.starts_with(name) && a.size() > name.size() && a[name.size()] == '=') {
      value = std::string(a.substr(name.size() + 1));
    } else if (a == name && i + 1 < arguments.size()) {
      value = arguments[i + 1];
    }
  }
  return value;
}

// The dialogue's reading of a whole argument: one number that fits in 16 bits and nothing but
// blanks around it.
std::optional<std::int16_t> dialogue_answer(const std::string& text) {
  fuzzing::NotationReader reader(text);
  std::int16_t value = 0;
  if (!reader.read(value) || !reader.fits() || !reader.only_blanks_left()) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      arguments.back().push_back(static_cast<char>(data[i]));
    } else if (arguments.size() == max_arguments) {
      break;
    } else {
      arguments.emplace_back();
    }
  }

  const host::CaptureArguments result = parse(arguments);
  using Outcome = host::CaptureArguments::Outcome;
  bool asks_for_help = false;
  for (const auto& a : arguments) asks_for_help = asks_for_help || a == "--help" || a == "-h";
  if (asks_for_help != (result.outcome == Outcome::help)) fail("--help not answered with help");

  if (result.outcome == Outcome::refused) {
    if (!result.refusal.starts_with("lavalamp-capture: ")) fail("a refusal without the name");
    if (result.refusal.find('\n') != std::string::npos) fail("a refusal of more than one line");
    return 0;
  }
  if (!result.refusal.empty()) fail("a refusal with an outcome that is none");
  if (result.outcome != Outcome::run) return 0;

  const host::CaptureOptions& o = result.options;
  if (o.points < 1 || o.points > 7281) fail("a point count the table cannot hold");
  if (o.bandwidth == 0) fail("a bandwidth of 0");
  if (o.steps < 0 || o.steps > host::max_capture_steps) fail("steps out of range");
  if (o.every < 1 || o.every > host::max_capture_steps) fail("every out of range");
  if (o.every != 1 && o.gif_path.empty()) fail("--every without a GIF");
  if (o.time && (*o.time < 0 || *o.time > host::max_capture_time)) fail("time out of range");
  if (o.scale && (*o.scale < image::min_picture_scale || *o.scale > image::max_picture_scale))
    fail("scale out of range");
  if (o.png_path.empty() && o.gif_path.empty()) fail("runs with nothing to write");
  if (o.png_path == o.gif_path) fail("one file for both pictures");
  if (!o.gif_path.empty() && o.steps == 0) fail("a GIF of no steps");

  // The answers mean what they mean typed at the prompts.
  const auto points = value_of(arguments, "--points");
  const auto bandwidth = value_of(arguments, "--bandwidth");
  if (!points || dialogue_answer(*points) != o.points) fail("points not read as the dialogue");
  if (!bandwidth || dialogue_answer(*bandwidth) != o.bandwidth)
    fail("bandwidth not read as the dialogue");

  // A file named "-h" can only be written "--png=-h": standing alone it asks for help.
  const bool spaced_is_help = o.png_path == "-h" || o.gif_path == "-h";
  for (const bool with_equals : {true, false}) {
    if (!with_equals && spaced_is_help) continue;
    const host::CaptureArguments again = parse(written_out(o, with_equals));
    if (again.outcome != Outcome::run || !same(again.options, o))
      fail(with_equals ? "--name=value written out reads otherwise"
                       : "--name value written out reads otherwise");
  }
  return 0;
}
