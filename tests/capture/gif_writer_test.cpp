// Animations through the GIF writer, read back with giflib and composed frame by frame as a viewer
// composes them: every frame must show its picture under its palette, pixel for pixel, however
// the writer cropped it, made it transparent and compressed it.
#include "image/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>

#include "decoded_pictures.h"
#include "tool_run.h"

namespace {

using testing_capture::Rgb8;

std::uint8_t widen(int v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

std::vector<Rgb8> expected_frame(const image::IndexedImage& picture, const pc::Palette& palette) {
  std::vector<Rgb8> shown;
  for (const std::uint8_t index : picture.pixels) {
    const pc::Rgb6& colour = palette[index];
    shown.push_back({widen(colour.red), widen(colour.green), widen(colour.blue)});
  }
  return shown;
}

image::IndexedImage picture_of(int width, int height,
                               const std::function<int(int x, int y)>& index) {
  image::IndexedImage picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.pixels.push_back(static_cast<std::uint8_t>(index(x, y)));
  }
  return picture;
}

// A red ramp over the 256 entries, turned `step` entries on, as the lamp turns its palette.
pc::Palette rotated_ramp(int step) {
  pc::Palette palette{};
  for (int i = 0; i < 256; ++i) {
    const int at = (i + step) % 256;
    palette[i] = {static_cast<std::uint8_t>(at < 128 ? at / 2 : (255 - at) / 2), 0, 0};
  }
  return palette;
}

struct AnimationCase {
  const char* name;
  std::function<image::PaletteAnimation()> make;
};

void PrintTo(const AnimationCase& c, std::ostream* out) {
  *out << c.name;
}

image::PaletteAnimation with_palettes(image::IndexedImage picture, int frames,
                                      const std::function<pc::Palette(int frame)>& palette) {
  image::PaletteAnimation animation{std::move(picture), {}, {}};
  for (int f = 0; f < frames; ++f) {
    animation.palettes.push_back(palette(f));
    animation.delays.push_back(5 + f % 2);
  }
  return animation;
}

const AnimationCase cases[] = {
    {"ramp_turning_over_noise",
     [] {
       std::mt19937 random(1);
       return with_palettes(picture_of(200, 150, [&](int, int) { return random() % 256; }), 24,
                            rotated_ramp);
     }},
    {"ramp_turning_over_a_smooth_field",
     [] {
       return with_palettes(picture_of(320, 240, [](int x, int y) { return (x * x + y * y) / 97; }),
                            40, [](int f) { return rotated_ramp(3 * f); });
     }},
    {"nothing_changes",
     [] {
       return with_palettes(picture_of(64, 48, [](int x, int y) { return x ^ y; }), 5,
                            [](int) { return rotated_ramp(7); });
     }},
    {"more_colours_than_one_table_holds",
     [] {
       std::mt19937 random(2);
       return with_palettes(picture_of(96, 64, [](int x, int y) { return (x + 96 * y) % 256; }), 6,
                            [&](int) {
                              pc::Palette palette{};
                              for (auto& colour : palette) {
                                colour = {static_cast<std::uint8_t>(random() % 64),
                                          static_cast<std::uint8_t>(random() % 64),
                                          static_cast<std::uint8_t>(random() % 64)};
                              }
                              return palette;
                            });
     }},
    {"two_colours_blinking",
     [] {
       return with_palettes(picture_of(33, 17, [](int x, int y) { return (x / 3 + y / 2) % 2; }), 4,
                            [](int f) {
                              pc::Palette palette{};
                              palette[f % 2] = {63, 63, 63};
                              return palette;
                            });
     }},
    {"one_colour_everywhere_changing",
     [] {
       return with_palettes(picture_of(640, 480, [](int, int) { return 9; }), 3, [](int f) {
         pc::Palette palette{};
         palette[9] = {static_cast<std::uint8_t>(f * 20), 0, 0};
         return palette;
       });
     }},
    {"large_noise_of_few_colours_that_fills_the_code_table_often",
     [] {
       std::mt19937 random(3);
       return with_palettes(picture_of(640, 480, [&](int, int) { return random() % 6; }), 3,
                            [](int f) { return rotated_ramp(40 * f); });
     }},
};

class GifWriter : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(GifWriter, EveryFrameShowsItsPictureUnderItsPalette) {
  const image::PaletteAnimation animation = GetParam().make();
  const std::string path = testing_capture::scratch_path("animation.gif");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  int told = 0;
  const image::Result<> written =
      image::write_animated_gif(animation, fd, [&](int frames, std::int64_t) { told = frames; });
  ::close(fd);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(told, static_cast<int>(animation.palettes.size()));

  const auto gif = testing_capture::read_gif(path);
  ASSERT_TRUE(gif.read);
  ASSERT_EQ(gif.width, animation.picture.width);
  ASSERT_EQ(gif.height, animation.picture.height);
  ASSERT_EQ(gif.frames.size(), animation.palettes.size());
  const auto shown = testing_capture::shown_frames(gif);
  for (std::size_t f = 0; f < gif.frames.size(); ++f) {
    ASSERT_TRUE(shown[f].drawn) << "frame " << f;
    ASSERT_TRUE(shown[f].pixels == expected_frame(animation.picture, animation.palettes[f]))
        << "frame " << f;
    EXPECT_EQ(gif.frames[f].delay, animation.delays[f]);
  }
}

INSTANTIATE_TEST_SUITE_P(Animations, GifWriter, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GifWriter, ALaterFrameHoldsJustTheBoxOfThePixelsThatChangeColour) {
  // Index 1 fills a block from (40, 30) to (49, 34); only its colour changes.
  image::PaletteAnimation animation = with_palettes(
      picture_of(120, 80, [](int x, int y) { return x >= 40 && x < 50 && y >= 30 && y < 35; }), 3,
      [](int f) {
        pc::Palette palette{};
        palette[0] = {10, 20, 30};
        palette[1] = {static_cast<std::uint8_t>(f), 0, 0};
        return palette;
      });
  const std::string path = testing_capture::scratch_path("block.gif");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const image::Result<> written = image::write_animated_gif(animation, fd, nullptr);
  ::close(fd);
  ASSERT_TRUE(written) << written.error();
  const auto gif = testing_capture::read_gif(path);
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.frames[0].width * gif.frames[0].height, 120 * 80) << "the first frame is whole";
  for (int f = 1; f < 3; ++f) {
    EXPECT_EQ(gif.frames[f].left, 40);
    EXPECT_EQ(gif.frames[f].top, 30);
    EXPECT_EQ(gif.frames[f].width, 10);
    EXPECT_EQ(gif.frames[f].height, 5);
    EXPECT_EQ(gif.frames[f].disposal, DISPOSE_DO_NOT) << "left standing for the next frame";
  }
}

// A GIF delay is 16 bits of hundredths: a frame that must stand longer than 655.35 s is held by
// frames of one transparent pixel, as few as fit, so the animation lasts as long as asked.
TEST(GifWriter, AFrameLongerThanAGifFrameCanStandIsHeldByFramesThatChangeNothing) {
  image::PaletteAnimation animation =
      with_palettes(picture_of(40, 30, [](int x, int y) { return x + y; }), 5, rotated_ramp);
  animation.delays = {65535, 65536, 5, 200000, 0};
  const std::vector<std::size_t> parts = {1, 2, 1, 4, 1};
  const std::string path = testing_capture::scratch_path("long.gif");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<int> told;
  const image::Result<> written = image::write_animated_gif(
      animation, fd, [&](int frames, std::int64_t) { told.push_back(frames); });
  ::close(fd);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5})) << "progress counts the frames asked for";

  const auto gif = testing_capture::read_gif(path);
  ASSERT_TRUE(gif.read);
  ASSERT_EQ(gif.frames.size(), 9u);
  const auto shown = testing_capture::shown_frames(gif);
  std::size_t read = 0;
  for (std::size_t f = 0; f < animation.palettes.size(); ++f) {
    const auto expected = expected_frame(animation.picture, animation.palettes[f]);
    int lasts = 0;
    for (std::size_t part = 0; part < parts[f]; ++part, ++read) {
      ASSERT_TRUE(shown[read].drawn) << "frame " << read;
      ASSERT_TRUE(shown[read].pixels == expected) << "frame " << read;
      EXPECT_LE(gif.frames[read].delay, 65535);
      EXPECT_GE(gif.frames[read].delay * parts[f] + parts[f], std::size_t(animation.delays[f]))
          << "parts as even as whole hundredths allow";
      if (part > 0) {
        EXPECT_EQ(gif.frames[read].width * gif.frames[read].height, 1) << "frame " << read;
      }
      lasts += gif.frames[read].delay;
    }
    EXPECT_EQ(lasts, animation.delays[f]) << "frame " << f << " of the animation";
  }
}

TEST(GifWriter, AFailedWriteSaysWhy) {
  const image::PaletteAnimation animation =
      with_palettes(picture_of(8, 8, [](int x, int) { return x; }), 2, rotated_ramp);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody reads: a write fails with EPIPE
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  const image::Result<> written = image::write_animated_gif(animation, ends[1], nullptr);
  std::signal(SIGPIPE, old_handler);
  ::close(ends[1]);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.error(), "Broken pipe");
}

}  // namespace
