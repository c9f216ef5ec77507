// The PNG writer's failures: each one is told, with its reason, and leaves nothing behind (the
// suite runs under AddressSanitizer too, which reports a leak or a destructor jumped over).
#include "image/png_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <random>

namespace {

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
