// The colour around the picture: black unless the VGA's own border is asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "host/border.h"

namespace {

pc::Frame frame_with_overscan(std::uint8_t overscan) {
  pc::Frame frame;
  frame.mode = pc::VideoMode::graphics_320x200;
  frame.colours[0] = {162, 0, 0};
  frame.colours[7] = {4, 8, 12};
  frame.overscan = overscan;
  return frame;
}

TEST(Border, IsBlackUnlessTheOverscanColourIsAskedForAndRefusesWhatItDoesNotKnow) {
  const struct {
    const char* value;  // nullptr: unset
    std::optional<host::Border> border;
  } cases[] = {
      {nullptr, host::Border::black}, {"", host::Border::black},
      {"black", host::Border::black}, {"overscan", host::Border::overscan},
      {"bogus", std::nullopt},        {"Overscan", std::nullopt},
      {"overscan ", std::nullopt},    {"red", std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.value) {
      setenv("LAVALAMP_BORDER", c.value, 1);
    } else {
      unsetenv("LAVALAMP_BORDER");
    }
    EXPECT_EQ(host::border_from_environment(), c.border) << (c.value ? c.value : "(unset)");
  }
  unsetenv("LAVALAMP_BORDER");
  EXPECT_EQ(host::border_colour(frame_with_overscan(0), host::Border::black), pc::Rgb8{});
}

TEST(Border, ShowsTheDacEntryTheOverscanRegisterNames) {
  EXPECT_EQ(host::border_colour(frame_with_overscan(0), host::Border::overscan),
            (pc::Rgb8{162, 0, 0}));
  EXPECT_EQ(host::border_colour(frame_with_overscan(7), host::Border::overscan),
            (pc::Rgb8{4, 8, 12}));
  pc::Frame text = frame_with_overscan(0);
  text.mode = pc::VideoMode::text_80x25;
  EXPECT_EQ(host::border_colour(text, host::Border::overscan), pc::Rgb8{});
}

}  // namespace
