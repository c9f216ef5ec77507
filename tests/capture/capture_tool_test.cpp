// lavalamp-capture run as a user runs it, its pictures read back with libpng and giflib and
// compared with the same program run here on an emulated PC.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "decoded_pictures.h"
#include "pc_fixture.h"
#include "ramp_fixture.h"
#include "tool_run.h"

namespace {

using testing_capture::Rgb8;

constexpr std::int64_t epoch = 1'700'000'000;

std::uint8_t widen(int v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

// The palette after `steps` rotation steps, as a picture file holds it.
std::vector<Rgb8> rotated_ramp(int steps) {
  const auto ramp = testing_pc::expected_ramp();
  std::vector<Rgb8> colours;
  for (int i = 0; i < 256; ++i)
    colours.push_back({widen(ramp[(i - steps % 256 + 256) % 256]), 0, 0});
  return colours;
}

// The field the program paints for these answers at that second; it never changes afterwards.
std::vector<std::uint8_t> field(const std::string& answers) {
  testing_pc::VirtualPc pc({.input = answers, .calendar_epoch = epoch});
  pc.machine().keyboard().press({' ', 0x39});
  EXPECT_EQ(pc.run_program(), 0);
  pc::ScreenPixels pixels;
  pc.machine().video_memory().copy_screen(pixels);
  return {pixels.begin(), pixels.end()};
}

std::vector<std::string> with_answers(std::vector<std::string> more) {
  std::vector<std::string> arguments = {"--points", "3",      "--bandwidth",
                                        "8",        "--time", std::to_string(epoch)};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

class CapturedScreen : public ::testing::TestWithParam<int> {};

TEST_P(CapturedScreen, ThePngIsTheVideoMemoryUnderThePaletteOfTheLastStep) {
  const int steps = GetParam();
  const std::string path = testing_capture::scratch_path("screen.png");
  const auto run = testing_capture::run_capture_tool(
      with_answers({"--steps", std::to_string(steps), "--png", path}));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "time: 1700000000\n");
  EXPECT_EQ(run.err, "") << "nothing on a standard error that is no terminal";

  const auto png = testing_capture::read_png(path);
  ASSERT_TRUE(png.read);
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.pixels, field("3\n8\n"));
  EXPECT_EQ(png.palette, rotated_ramp(steps));
}

// No step, a few, and more than a cycle.
INSTANTIATE_TEST_SUITE_P(Steps, CapturedScreen, ::testing::Values(0, 5, 130));

// The screen after step s as a viewer shows it: the field under the palette of that step.
std::vector<Rgb8> shown_step(const std::vector<std::uint8_t>& field, int step) {
  const std::vector<Rgb8> colours = rotated_ramp(step);
  std::vector<Rgb8> shown;
  for (const std::uint8_t index : field) shown.push_back(colours[index]);
  return shown;
}

struct AnimationCase {
  const char* name;
  int every;
  int frames;
};

void PrintTo(const AnimationCase& c, std::ostream* out) {
  *out << c.name;
}

class CapturedAnimation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(CapturedAnimation, LoopsAndShowsEachFrameExactlyAsItsStepAtItsTime) {
  const AnimationCase& c = GetParam();
  const std::string path = testing_capture::scratch_path("lamp.gif");
  const auto run = testing_capture::run_capture_tool(
      with_answers({"--every", std::to_string(c.every), "--gif", path}));  // 128 steps
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const auto gif = testing_capture::read_gif(path);
  ASSERT_TRUE(gif.read);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  EXPECT_EQ(gif.loop_count, 0) << "loops forever";
  ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(c.frames));
  const auto shown = testing_capture::shown_frames(gif);
  const auto pixels = field("3\n8\n");
  int elapsed = 0;
  for (int f = 0; f < c.frames; ++f) {
    ASSERT_TRUE(shown[f].drawn) << "frame " << f;
    ASSERT_TRUE(shown[f].pixels == shown_step(pixels, f * c.every)) << "frame " << f;
    // Each frame stands for its steps, four frames of the 70.086 Hz display each; every frame
    // ends within half a hundredth of the time its last step ends.
    elapsed += gif.frames[f].delay;
    const int steps_done = std::min((f + 1) * c.every, 128);
    ASSERT_LE(std::abs(elapsed - 400.0 * steps_done / 70.086), 0.51) << "after frame " << f;
  }
  EXPECT_EQ(elapsed, 731) << "a whole cycle, whatever the frames";
  // Only the first frame is whole: the pixels that keep their colour from one step to the next
  // are left as they stand.
  EXPECT_EQ(gif.frames[0].width * gif.frames[0].height, 320 * 200);
  EXPECT_EQ(gif.frames[0].transparent, -1);
}

INSTANTIATE_TEST_SUITE_P(Frames, CapturedAnimation,
                         ::testing::Values(AnimationCase{"every_step", 1, 128},
                                           AnimationCase{"every_fourth_step", 4, 32},
                                           AnimationCase{"every_fiftieth_step", 50, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// 12000 steps last 684.9 s, more than the 655.35 s a GIF frame can stand.
TEST(CaptureTool, AFrameForMoreStepsThanAGifFrameCanStandLastsAsLongAsThem) {
  const std::string path = testing_capture::scratch_path("slow.gif");
  const auto run = testing_capture::run_capture_tool(
      with_answers({"--steps", "12001", "--every", "12000", "--gif", path}));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const auto gif = testing_capture::read_gif(path);
  ASSERT_TRUE(gif.read);
  ASSERT_EQ(gif.frames.size(), 3u) << "step 0 in two frames, step 12000 in one";
  const auto shown = testing_capture::shown_frames(gif);
  const auto pixels = field("3\n8\n");
  const int shown_step_of[] = {0, 0, 12000};
  int elapsed = 0;
  for (int f = 0; f < 3; ++f) {
    ASSERT_TRUE(shown[f].pixels == shown_step(pixels, shown_step_of[f])) << "frame " << f;
    EXPECT_LE(gif.frames[f].delay, 65535);
    elapsed += gif.frames[f].delay;
  }
  EXPECT_LE(std::abs(elapsed - 400.0 * 12000 / 70.086 - gif.frames[2].delay), 0.51);
  EXPECT_LE(std::abs(elapsed - 400.0 * 12001 / 70.086), 0.51);
}

TEST(CaptureTool, TheSameArgumentsGiveTheSameBytes) {
  auto pictures = [](const std::string& name, std::int64_t time) {
    const std::string png = testing_capture::scratch_path(name + ".png");
    const std::string gif = testing_capture::scratch_path(name + ".gif");
    const auto run = testing_capture::run_capture_tool(
        {"--points", "4", "--bandwidth", "-6", "--time", std::to_string(time), "--steps", "3",
         "--scale", "2", "--png", png, "--gif", gif});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return testing_capture::file_bytes(png) + testing_capture::file_bytes(gif);
  };
  const std::string first = pictures("first", epoch);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, pictures("second", epoch));
  EXPECT_NE(first, pictures("later", epoch + 1)) << "another second seeds other points";
  EXPECT_EQ(testing_capture::read_png(testing_capture::scratch_path("first.png")).width, 640);
  EXPECT_EQ(testing_capture::read_gif(testing_capture::scratch_path("first.gif")).height, 480);
}

TEST(CaptureTool, TakesTheAnswersInTheNotationOfTheDialogue) {
  auto png_for = [](const std::string& name, std::vector<std::string> answers) {
    const std::string png = testing_capture::scratch_path(name);
    answers.insert(answers.end(), {"--time", std::to_string(epoch), "--steps", "0", "--png", png});
    EXPECT_EQ(testing_capture::run_capture_tool(answers).exit_status, 0);
    return testing_capture::file_bytes(png);
  };
  const std::string plain = png_for("plain.png", {"--points", "8", "--bandwidth", "-8"});
  EXPECT_FALSE(plain.empty());
  EXPECT_EQ(plain, png_for("octal_hex.png", {"--points=010", "--bandwidth=-0x8"}));
  // The ends of the 16-bit range fit, in any spelling.
  EXPECT_FALSE(png_for("lowest.png", {"--points", "1", "--bandwidth", "-0x8000"}).empty());
  EXPECT_FALSE(png_for("highest.png", {"--points", "1", "--bandwidth", "077777"}).empty());
  // A bandwidth beyond 16 bits would arrive as its low 16 bits (-8 here), a picture of another
  // number than the one given: refused, as it is typed at the prompt.
  const auto wrapped = testing_capture::run_capture_tool(
      {"--points", "8", "--bandwidth", "65528", "--png", testing_capture::scratch_path("w.png")});
  EXPECT_EQ(wrapped.exit_status, 2);
  EXPECT_EQ(wrapped.err,
            "lavalamp-capture: '65528' is out of range for a bandwidth (-32768 to 32767, not 0)\n");
}

TEST(CaptureTool, SaysWhichTimeItUsedWhenGivenNone) {
  const std::string path = testing_capture::scratch_path("now.png");
  const std::int64_t before = std::time(nullptr);
  const auto run = testing_capture::run_capture_tool(
      {"--points", "1", "--bandwidth", "9", "--steps", "0", "--png", path});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(run.out.rfind("time: ", 0), 0u) << run.out;
  const std::int64_t used = std::stoll(run.out.substr(6));
  EXPECT_GE(used, before);
  EXPECT_LE(used, std::time(nullptr));
  // That time given back reproduces the picture.
  const std::string again = testing_capture::scratch_path("again.png");
  ASSERT_EQ(
      testing_capture::run_capture_tool({"--points", "1", "--bandwidth", "9", "--time",
                                         std::to_string(used), "--steps", "0", "--png", again})
          .exit_status,
      0);
  EXPECT_EQ(testing_capture::file_bytes(path), testing_capture::file_bytes(again));
}

TEST(CaptureTool, HelpPrintsTheUsageAndExitsZero) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"--points", "0", "-h"}}) {
    const auto run = testing_capture::run_capture_tool(arguments);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out.rfind("usage: lavalamp-capture --points N --bandwidth B", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(CaptureTool, HelpThatCannotBeWrittenFails) {
  const std::string err = testing_capture::scratch_path("err.txt");
  const int status = std::system(
      ("'" + std::string(LAVALAMP_CAPTURE_PATH) + "' --help >/dev/full 2>'" + err + "'").c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(testing_capture::file_bytes(err),
            "lavalamp-capture: cannot write the usage to standard output: No space left on "
            "device\n");
}

// A thread's stack is as large as the stack's limit: at a terabyte no thread can be had, and the
// tool says so instead of aborting.
TEST(CaptureTool, NoThreadToBeHadIsSaidInOneLine) {
  const std::string png = testing_capture::scratch_path("lamp.png");
  const std::string err = testing_capture::scratch_path("err.txt");
  const int status =
      std::system(("ulimit -s 1073741824 && exec '" + std::string(LAVALAMP_CAPTURE_PATH) +
                   "' --points 2 --bandwidth 8 --time 1 --png '" + png + "' 2>'" + err + "'")
                      .c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(testing_capture::file_bytes(err),
            "lavalamp-capture: cannot start the signal watcher's thread: Resource temporarily "
            "unavailable\n");
  EXPECT_FALSE(testing_capture::file_exists(png));
}

}  // namespace
