// Arbitrary command lines for lavalamp-saver: the input split at NUL bytes into arguments, the
// first one standing for XSCREENSAVER_WINDOW when it begins with "W=" (else the variable is
// unset). The parser's promises are checked on every one: an outcome of its three, a refusal of
// one line under the hack's name, options within their ranges when it runs, and the options
// written back out, with one dash or two and with or without '=', parsed to the same options.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/saver/saver_arguments.h"

namespace {

constexpr std::size_t max_arguments = 16;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "parse_saver_arguments: %s\n", what);
  std::abort();
}

host::SaverArguments parse(const std::vector<std::string>& arguments, const char* saver_window) {
  std::vector<const char*> argv{"lavalamp-saver"};
  for (const auto& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return host::parse_saver_arguments(static_cast<int>(argv.size() - 1), argv.data(), saver_window);
}

bool same(const host::SaverOptions& a, const host::SaverOptions& b) {
  return a.points == b.points && a.bandwidth == b.bandwidth && a.time == b.time &&
         a.cycle == b.cycle && a.fps == b.fps && a.target == b.target && a.window == b.window &&
         a.display == b.display;
}

std::vector<std::string> written_out(const host::SaverOptions& o, const std::string& dashes,
                                     bool with_equals) {
  std::vector<std::string> out;
  auto add = [&](const char* name, const std::string& value) {
    if (with_equals) {
      out.push_back(dashes + name + "=" + value);
    } else {
      out.push_back(dashes + name);
      out.push_back(value);
    }
  };
  add("points", std::to_string(o.points));
  add("bandwidth", std::to_string(o.bandwidth));
  if (o.time) add("time", std::to_string(*o.time));
  add("cycle", std::to_string(o.cycle));
  if (o.fps) out.push_back(dashes + "fps");
  if (o.target == host::SaverOptions::Target::root) out.push_back(dashes + "root");
  if (o.target == host::SaverOptions::Target::window_id) add("window-id", std::to_string(o.window));
  if (!o.display.empty()) add("display", o.display);
  return out;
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
  std::optional<std::string> saver_window;
  if (arguments.front().starts_with("W=")) {
    saver_window = arguments.front().substr(2);
    arguments.erase(arguments.begin());
  }

  const host::SaverArguments result =
      parse(arguments, saver_window ? saver_window->c_str() : nullptr);
  using Outcome = host::SaverArguments::Outcome;
  if (result.outcome == Outcome::refused) {
    if (!result.refusal.starts_with("lavalamp-saver: ")) fail("a refusal without the name");
    for (const char c : result.refusal) {
      if (static_cast<unsigned char>(c) < 0x20) fail("a refusal with a control character");
    }
    return 0;
  }
  if (!result.refusal.empty()) fail("a refusal with an outcome that is none");
  if (result.outcome != Outcome::run) return 0;

  const host::SaverOptions& o = result.options;
  if (o.points < 1 || o.points > 7281) fail("a point count the table cannot hold");
  if (o.bandwidth == 0) fail("a bandwidth of 0");
  if (o.cycle < 0 || o.cycle > host::max_saver_cycle) fail("cycle out of range");
  if (o.time && (*o.time < 0 || *o.time > host::max_saver_time)) fail("time out of range");
  if (o.target == host::SaverOptions::Target::window_id && (o.window == 0 || o.window > 0x1FFFFFFF))
    fail("a window id X cannot have");
  if (o.target != host::SaverOptions::Target::window_id && o.window != 0)
    fail("a window id without its target");
  if (saver_window && !saver_window->empty() && o.target != host::SaverOptions::Target::window_id)
    fail("XSCREENSAVER_WINDOW not drawn on");

  for (const char* dashes : {"-", "--"}) {
    for (const bool with_equals : {true, false}) {
      const host::SaverArguments again = parse(written_out(o, dashes, with_equals), nullptr);
      if (again.outcome != Outcome::run || !same(again.options, o))
        fail("the options written out read otherwise");
    }
  }
  return 0;
}
