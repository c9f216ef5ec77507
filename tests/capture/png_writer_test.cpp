// The PNG writer: every picture decodes to its exact indices and palette whichever way its rows
// were filtered; and its failures are told, with their reason, and leave nothing behind (the
// suite runs under AddressSanitizer too, which reports a leak or a destructor jumped over).
#include "image/png_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <random>

#include "decoded_pictures.h"
#include "tool_run.h"

namespace {

struct PictureCase {
  const char* name;
  std::function<int(int x, int y)> index;
  int filter;  // the row filter that makes it smallest: 1 Sub, 2 Up
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

class PngWriterPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PngWriterPicture, DecodesToItsIndicesAndPaletteExactly) {
  const PictureCase& c = GetParam();
  image::IndexedImage picture{300, 90, {}};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.pixels.push_back(static_cast<std::uint8_t>(c.index(x, y)));
    }
  }
  pc::Palette palette{};
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                  static_cast<std::uint8_t>((i * 7) % 64)};
  }
  const std::string path = testing_capture::scratch_path("picture.png");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const image::Result<> written = image::write_indexed_png(picture, palette, fd);
  ::close(fd);
  ASSERT_TRUE(written) << written.error();

  EXPECT_EQ(testing_capture::png_row_filters(path), std::vector<int>(90, c.filter));
  const auto png = testing_capture::read_png(path);
  ASSERT_TRUE(png.read);
  EXPECT_EQ(png.pixels, picture.pixels);
  ASSERT_EQ(png.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    const auto widen = [](int v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
    ASSERT_EQ(png.palette[i], (testing_capture::Rgb8{widen(palette[i].red), widen(palette[i].green),
                                                     widen(palette[i].blue)}))
        << i;
  }
}

// Noise that every row repeats, for Up; and runs of random values and lengths, for Sub.
int repeated_noise(int x, int) {
  static const std::vector<int> row = [] {
    std::mt19937 random(4);
    std::vector<int> noise;
    for (int i = 0; i < 300; ++i) noise.push_back(static_cast<int>(random() % 256));
    return noise;
  }();
  return row[x];
}

int random_runs(int x, int y) {
  static const std::vector<int> rows = [] {
    std::mt19937 random(5);
    std::vector<int> values;
    for (int row = 0; row < 90; ++row) {
      int value = 0;
      for (int at = 0, end = 0; at < 300; ++at) {
        if (at == end) {
          value = static_cast<int>(random() % 256);
          end += 1 + static_cast<int>(random() % 24);
        }
        values.push_back(value);
      }
    }
    return values;
  }();
  return rows[std::size_t{1} * y * 300 + x];
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterPicture,
                         ::testing::Values(PictureCase{"rows_alike", repeated_noise, 2},
                                           PictureCase{"runs_in_each_row", random_runs, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  int width;          // of the picture, 480 tall
  const char* where;  // "/dev/full", or PIPE: a pipe nobody reads
  const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class PngWriterFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PngWriterFailure, SaysWhy) {
  const FailureCase& c = GetParam();
  // Noise, so that the file is far larger than any buffer on its way out.
  image::IndexedImage picture{c.width, 480, {}};
  std::mt19937 random(1);
  for (int i = 0; i < c.width * 480; ++i) picture.pixels.push_back(random() % 256);
  const pc::Palette palette{};
  int fd = -1;
  int reader = -1;
  if (c.where == std::string("PIPE")) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    fd = ends[1];
    reader = ends[0];
    ::close(reader);  // nobody reads: a write fails with EPIPE
  } else {
    fd = ::open(c.where, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
  }
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  const image::Result<> written = image::write_indexed_png(picture, palette, fd);
  std::signal(SIGPIPE, old_handler);
  ::close(fd);
  EXPECT_FALSE(written);
  EXPECT_EQ(written.error(), c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PngWriterFailure,
    ::testing::Values(FailureCase{"device_full", 640, "/dev/full", "No space left on device"},
                      FailureCase{"nobody_reads", 640, "PIPE", "Broken pipe"},
                      FailureCase{"a_picture_libpng_refuses", 0, "/dev/null", "Invalid IHDR data"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
