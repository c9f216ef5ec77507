#include "host/saver/saver_arguments.h"

#include <charconv>
#include <string_view>

#include "host/dialogue_answer.h"
#include "sim/blob_field.h"

namespace host {
namespace {

constexpr std::string_view hack = "lavalamp-saver";
constexpr unsigned long max_window_id = 0x1FFF'FFFF;  // X resource ids have 29 bits

// One line, whatever the arguments it quotes hold: a control character shows as '?'.
std::string refusal(std::string_view text) {
  std::string line = std::string(hack) + ": ";
  for (const char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return line;
}

SaverArguments refused(std::string text) {
  return {SaverArguments::Outcome::refused, {}, refusal(text)};
}

// A plain decimal number within [low, high], the whole text.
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
  return "-" + std::string(option) + " must be " + std::string(what) + " from " +
         std::to_string(low) + " to " + std::to_string(high) + ", not '" + std::string(given) + "'";
}

// The values given last; an option repeated takes its last value, as the X toolkit's do.
struct Values {
  std::optional<std::string> points, bandwidth, time, cycle, window_id, display;
  bool root = false;
  bool fps = false;

  std::optional<std::string>* valued(std::string_view name) {
    if (name == "points") return &points;
    if (name == "bandwidth") return &bandwidth;
    if (name == "time") return &time;
    if (name == "cycle") return &cycle;
    if (name == "window-id") return &window_id;
    if (name == "display") return &display;
    return nullptr;
  }
  bool* flag(std::string_view name) {
    if (name == "root") return &root;
    if (name == "fps") return &fps;
    return nullptr;
  }
};

// The option's name without its one or two dashes; empty when the argument is no option.
std::string_view option_name(std::string_view arg) {
  if (arg.starts_with("--")) return arg.substr(2);
  if (arg.starts_with("-")) return arg.substr(1);
  return {};
}

// What an answer was read as, after the text when that spells it otherwise ("010", "0x0"), so
// that the user sees it; nothing for the plain number, or for no number at all.
std::string value_note(const sim::Answer& answer) {
  if (!answer.read || !answer.fits) return {};
  const std::string plain = std::to_string(answer.value);
  return plain == answer.typed ? std::string() : " (" + plain + ")";
}

std::string answer_refusal(std::string_view option, std::string_view what,
                           const sim::Answer& answer) {
  return "-" + std::string(option) + " must be " + std::string(what) + ", not '" + answer.typed +
         "'" + value_note(answer);
}

// The answers read in the dialogue's own notation, refused naming the option and its range.
std::optional<std::string> refuse_answers(const Values& values, SaverOptions& options) {
  const sim::Answer points =
      dialogue_number(values.points.value_or(std::to_string(options.points)));
  if (!points.read || !points.fits || points.value < 1 || points.value > sim::max_blob_count) {
    return answer_refusal(
        "points", "a number of points from 1 to " + std::to_string(sim::max_blob_count), points);
  }
  const sim::Answer bandwidth =
      dialogue_number(values.bandwidth.value_or(std::to_string(options.bandwidth)));
  if (!bandwidth.read || !bandwidth.fits || bandwidth.value == 0) {
    return answer_refusal("bandwidth", "a bandwidth from -32768 to 32767 but 0", bandwidth);
  }
  options.points = points.value;
  options.bandwidth = bandwidth.value;
  return std::nullopt;
}

}  // namespace

std::optional<unsigned long> parse_window_id(const char* text) {
  if (!text) return std::nullopt;
  std::string_view digits = text;
  int base = 10;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
    base = 16;
  }
  unsigned long id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || id == 0 ||
      id > max_window_id) {
    return std::nullopt;
  }
  return id;
}

SaverArguments parse_saver_arguments(int argc, const char* const* argv, const char* saver_window) {
  Values values;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view name = option_name(arg);
    if (name == "help" || name == "h") return {SaverArguments::Outcome::help, {}, {}};
    if (name.empty()) return refused("unexpected argument '" + std::string(arg) + "'; see -help");
    const std::size_t equals = name.find('=');
    const std::string_view bare = name.substr(0, equals);
    if (bool* flag = values.flag(bare)) {
      // A switch, as xscreensaver's hacks take theirs: its name alone.
      if (equals != std::string_view::npos) {
        return refused("-" + std::string(bare) + " takes no value, not '" + std::string(arg) + "'");
      }
      *flag = true;
      continue;
    }
    std::optional<std::string>* slot = values.valued(bare);
    if (!slot) return refused("unknown option '" + std::string(arg) + "'; see -help");
    if (equals != std::string_view::npos) {
      *slot = std::string(name.substr(equals + 1));
    } else if (i + 1 < argc) {
      *slot = std::string(argv[++i]);  // whatever it is: a bandwidth may be negative
    } else {
      return refused("-" + std::string(bare) + " needs a value");
    }
  }

  SaverArguments result{SaverArguments::Outcome::run, {}, {}};
  SaverOptions& options = result.options;
  if (auto reason = refuse_answers(values, options)) return refused(std::move(*reason));
  if (values.time) {
    options.time = decimal_in(*values.time, 0, max_saver_time);
    if (!options.time) {
      return refused(
          range_refusal("time", "a whole number of seconds", 0, max_saver_time, *values.time));
    }
  }
  if (values.cycle) {
    const auto cycle = decimal_in(*values.cycle, 0, max_saver_cycle);
    if (!cycle) {
      return refused(
          range_refusal("cycle", "a whole number of seconds", 0, max_saver_cycle, *values.cycle));
    }
    options.cycle = static_cast<int>(*cycle);
  }
  options.fps = values.fps;
  options.display = values.display.value_or("");

  if (values.window_id) {
    const auto id = parse_window_id(values.window_id->c_str());
    if (!id) {
      return refused("-window-id must be a window's id, in decimal or as 0xHEX, not '" +
                     *values.window_id + "'");
    }
    options.target = SaverOptions::Target::window_id;
    options.window = *id;
  } else if (saver_window && *saver_window) {
    const auto id = parse_window_id(saver_window);
    if (!id) {
      return refused("XSCREENSAVER_WINDOW must be a window's id, in decimal or as 0xHEX, not '" +
                     std::string(saver_window) + "'");
    }
    options.target = SaverOptions::Target::window_id;
    options.window = *id;
  } else if (values.root) {
    options.target = SaverOptions::Target::root;
  }
  return result;
}

std::string saver_usage() {
  return "usage: lavalamp-saver [-root | -window-id ID] [-points N] [-bandwidth B]\n"
         "                      [-time SECONDS] [-cycle SECONDS] [-fps] [-display NAME]\n"
         "\n"
         "The lava lamp as a screen saver for xscreensaver: the program itself on an\n"
         "emulated PC, its dialogue answered from these options.\n"
         "\n"
         "  -root            draw on the root window\n"
         "  -window-id ID    draw on this window, its id in decimal or as 0xHEX\n"
         "                   (without either: the window XSCREENSAVER_WINDOW names,\n"
         "                   else a window of its own)\n"
         "  -points N        the answer to \"How many points?\", 1 to " +
         std::to_string(sim::max_blob_count) + "; default " + std::to_string(default_saver_points) +
         "\n"
         "  -bandwidth B     the answer to \"Bandwidth?\", -32768 to 32767 but not 0;\n"
         "                   default " +
         std::to_string(default_saver_bandwidth) +
         " (both as typed at the prompts: 0x for\n"
         "                   hexadecimal, a leading 0 for octal)\n"
         "  -time SECONDS    the calendar second the emulated PC is switched on at,\n"
         "                   0 to " +
         std::to_string(max_saver_time) +
         "; it seeds the points. Default: now\n"
         "  -cycle SECONDS   a new lamp every SECONDS, 0 to " +
         std::to_string(max_saver_cycle) +
         "; default 0: one lamp\n"
         "  -fps             show the rotation's rate, in steps a second\n"
         "  -display NAME    the X display; default: DISPLAY\n"
         "  -help            this text\n"
         "\n"
         "Every option may be written with one dash or two, and a value after '='\n"
         "(-root and -fps take none).\n"
         "A bad value is refused with one line on standard error and exit status 1;\n"
         "SIGTERM ends it, the window left as it was found.\n";
}

}  // namespace host
