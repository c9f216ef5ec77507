// lavalamp-record: the program run headless in virtual time, for checking the page against the
// native build. Built twice, natively and to WebAssembly (run under node), from this one source.
//
//   lavalamp-record table [--quick]
//       The picture of every case of a table, through the capture tool's own run: one line a
//       case with the exit status and digests of the screen, the palettes of the first steps and
//       the program's errors. The two builds must print the same lines.
//   lavalamp-record dump POINTS BANDWIDTH TIME STEPS
//       One run with the two answers typed as given, as JSON: the dialogue, the farewell, the
//       errors, the exit status, the screen's pixels and the palette shown at every retrace of
//       the rotation, for a browser test that looks at the page's canvas.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/capture_session.h"
#include "host/front_end.h"
#include "host/run.h"
#include "pc/console_device.h"
#include "pc/machine.h"

namespace {

// --- table ---

struct Case {
  std::int16_t points;
  std::int16_t bandwidth;
  std::int64_t time;
};

constexpr int table_steps = 3;

// Few points and many bandwidths where each wave's argument is small, large or negative; a few
// larger fields; calendar seconds that seed the random source differently; and answers the
// program refuses.
std::vector<Case> table(bool quick) {
  const std::vector<std::int16_t> points =
      quick ? std::vector<std::int16_t>{1, 2, 3, 7, 10, 25, 50}
            : std::vector<std::int16_t>{1, 2, 3, 5, 7, 10, 16, 25, 50, 100, 200};
  const std::vector<std::int16_t> bandwidths = {1, 3, 8, -5, 100, 1000, 32767, -32768};
  const std::vector<std::int64_t> times =
      quick ? std::vector<std::int64_t>{1'700'000'000, 0}
            : std::vector<std::int64_t>{1'700'000'000, 0, 1'234'567'890};
  std::vector<Case> cases;
  for (const std::int64_t time : times) {
    for (const std::int16_t p : points) {
      for (const std::int16_t b : bandwidths) cases.push_back({p, b, time});
    }
  }
  if (!quick) {
    for (const std::int16_t p : {400, 1000}) cases.push_back({p, 8, 1'700'000'000});
  }
  for (const Case refused : {Case{0, 8, 0}, Case{-1, 8, 0}, Case{7282, 8, 0}, Case{10, 0, 0}}) {
    cases.push_back(refused);
  }
  return cases;
}

// FNV-1a, 64 bits: a digest both builds compute alike.
std::uint64_t digest(const void* data, std::size_t size,
                     std::uint64_t hash = 0xcbf29ce484222325ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

std::uint64_t digest(const std::vector<pc::Palette>& palettes) {
  std::uint64_t hash = digest(nullptr, 0);
  for (const pc::Palette& palette : palettes) {
    for (const pc::Rgb6& c : palette) {
      const unsigned char rgb[3] = {c.red, c.green, c.blue};
      hash = digest(rgb, sizeof rgb, hash);
    }
  }
  return hash;
}

int print_table(bool quick) {
  for (const Case& c : table(quick)) {
    host::CaptureSession session({c.points, c.bandwidth, c.time, table_steps, true});
    const host::CaptureResult result = session.run();
    const std::uint64_t pixels =
        result.screen_taken ? digest(result.screen.pixels.data(), result.screen.pixels.size()) : 0;
    std::printf(
        "points %d bandwidth %d time %lld: exit %d pixels %016llx palettes %016llx "
        "errors %016llx\n",
        c.points, c.bandwidth, static_cast<long long>(c.time), result.exit_status,
        static_cast<unsigned long long>(pixels),
        static_cast<unsigned long long>(digest(result.step_palettes)),
        static_cast<unsigned long long>(
            digest(result.program_errors.data(), result.program_errors.size())));
    std::fflush(stdout);
  }
  return 0;
}

// --- dump ---

constexpr pc::Keystroke space_bar{' ', 0x39};

// What a dump shows of one run.
struct Recording {
  std::string dialogue;                           // the console's output when mode 13h began
  std::size_t farewell_from = std::string::npos;  // where its output after mode 13h begins
  pc::Frame screen;
  std::vector<pc::Palette> palettes;  // one a retrace the rotation paced itself on
};

// Records the dialogue's end, the screen and the palette of every retrace; presses a key once
// `steps` rotation steps have run (four retraces a step).
class Recorder final : public host::FrontEnd {
 public:
  Recorder(const pc::ScriptedConsole& console, int steps, Recording& recording)
      : console_(console), steps_(steps), recording_(recording) {}

  bool enter_graphics() override {
    recording_.dialogue = console_.output();
    return true;
  }
  void leave_graphics(host::Handover why) override {
    if (why == host::Handover::text_mode) recording_.farewell_from = console_.output().size();
  }
  void present(const pc::Frame& frame) override {
    recording_.screen = frame;
    if (frame.number >= 0) recording_.palettes.push_back(frame.palette);
  }
  pc::Nanos next_frame_due(pc::Nanos now) override { return now; }
  void take_events(host::FrontEndEvents& events) override {
    if (!key_given_ && static_cast<int>(recording_.palettes.size()) >= 4 * steps_ - 1) {
      events.key(space_bar);
      key_given_ = true;
    }
  }
  void show_title(std::string_view) override {}

 private:
  const pc::ScriptedConsole& console_;
  int steps_;
  Recording& recording_;
  bool key_given_ = false;
};

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string hex(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

int dump(const char* points, const char* bandwidth, std::int64_t time, int steps) {
  auto scripted =
      std::make_unique<pc::ScriptedConsole>(std::string(points) + "\n" + bandwidth + "\n");
  const pc::ScriptedConsole& console = *scripted;
  pc::MachineConfig config;
  config.clock = std::make_unique<pc::VirtualClock>();
  config.console = std::move(scripted);
  config.calendar_epoch = time;
  pc::Machine machine(std::move(config));
  Recording recording;
  const int status = host::run(machine, [&](std::string&) -> std::unique_ptr<host::FrontEnd> {
    return std::make_unique<Recorder>(console, steps, recording);
  });

  const std::string& output = console.output();
  const bool painted = recording.farewell_from != std::string::npos;
  std::printf("{\"exit_status\": %d,\n", status);
  std::printf(" \"dialogue\": %s,\n",
              json_string(painted ? std::string_view(recording.dialogue) : output).c_str());
  std::printf(" \"farewell\": %s,\n",
              json_string(painted ? output.substr(recording.farewell_from) : "").c_str());
  std::printf(" \"errors\": %s,\n", json_string(console.errors()).c_str());
  std::printf(" \"seed_second\": %lld,\n",
              static_cast<long long>(machine.calendar_second_read().value_or(-1)));
  std::printf(" \"pixels\": \"%s\",\n",
              painted ? hex(recording.screen.pixels.data(), pc::screen_bytes).c_str() : "");
  std::printf(" \"retrace_palettes\": [");
  const char* separator = "";
  for (const pc::Palette& palette : recording.palettes) {
    std::vector<std::uint8_t> rgb;
    for (const pc::Rgb6& c : palette) rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    std::printf("%s\n  \"%s\"", separator, hex(rgb.data(), rgb.size()).c_str());
    separator = ",";
  }
  std::printf("]}\n");
  return 0;
}

int usage() {
  std::fputs(
      "usage: lavalamp-record table [--quick]\n"
      "       lavalamp-record dump POINTS BANDWIDTH TIME STEPS\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The calendar round trip through local time is exact in UTC, as in lavalamp-capture.
  setenv("TZ", "UTC0", 1);
  tzset();
  if (argc >= 2 && std::strcmp(argv[1], "table") == 0) {
    if (argc == 2) return print_table(false);
    if (argc == 3 && std::strcmp(argv[2], "--quick") == 0) return print_table(true);
    return usage();
  }
  if (argc == 6 && std::strcmp(argv[1], "dump") == 0) {
    return dump(argv[2], argv[3], std::strtoll(argv[4], nullptr, 10), std::atoi(argv[5]));
  }
  return usage();
}
