#include "host/window/window_scaling.h"

#include <gtest/gtest.h>

namespace {

using host::PixelRect;
using host::PixelSize;

struct DefaultSizeCase {
  PixelSize desktop;
  PixelSize window;
};

TEST(WindowScaling, DefaultSizeIsTheLargestWholeMultipleWithinNinetyPercent) {
  const DefaultSizeCase cases[] = {
      {{1920, 1080}, {1280, 960}},  // 972 rows available: 4 x 240
      {{1920, 1200}, {1280, 960}},  // 1080 rows available: still 4, 5 x 240 = 1200 is too tall
      {{2560, 1440}, {1600, 1200}},
      {{3840, 2160}, {2560, 1920}},
      {{1366, 768}, {640, 480}},   // 691 rows: only 2 x 240
      {{1067, 1067}, {960, 720}},  // 90% of 1067 is 960.3: just wide enough for 3 x 320
      {{1066, 1066}, {640, 480}},  // 959.4: not
      {{800, 600}, {640, 480}},
      {{640, 480}, {320, 240}},  // too small even for 2 x: never below 1 x
      {{0, 0}, {320, 240}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::default_window_size(c.desktop), c.window)
        << "desktop " << c.desktop.width << " x " << c.desktop.height;
  }
}

struct LetterboxCase {
  PixelSize output;
  PixelRect picture;
};

TEST(WindowScaling, LetterboxIsTheLargestCentredFourToThreeRectangle) {
  const LetterboxCase cases[] = {
      {{1280, 960}, {0, 0, 1280, 960}},      // the default window: no bars
      {{1920, 1080}, {240, 0, 1440, 1080}},  // fullscreen on a 16:9 desktop: bars left and right
      {{2560, 1440}, {320, 0, 1920, 1440}},
      {{1600, 900}, {200, 0, 1200, 900}},
      {{1280, 1024}, {0, 32, 1280, 960}},  // 5:4: bars above and below
      {{1000, 1000}, {0, 125, 1000, 750}},
      {{1001, 750}, {0, 0, 1000, 750}},  // odd spare column goes to the right
      {{641, 480}, {0, 0, 640, 480}},
      {{321, 241}, {0, 0, 321, 241}},  // 240.75 rows: rounded to nearest
      {{330, 241}, {4, 0, 321, 241}},  // 321.33 columns: rounded to nearest
      {{0, 0}, {0, 0, 0, 0}},          // minimised
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::letterbox(c.output), c.picture)
        << "output " << c.output.width << " x " << c.output.height;
  }
}

struct PrescaleCase {
  PixelSize picture;
  PixelSize max_texture;
  PixelSize factors;
};

TEST(WindowScaling, PrescaleReachesThePictureWithTheSmallestWholeMultiples) {
  const PrescaleCase cases[] = {
      {{1280, 960}, {0, 0}, {4, 5}},           // 1280 x 1000, then 1000 rows down to 960
      {{1440, 1080}, {16384, 16384}, {5, 6}},  // fullscreen 1920 x 1080: 1600 x 1200 down
      {{1200, 900}, {0, 0}, {4, 5}},
      {{640, 400}, {0, 0}, {2, 2}},  // exact multiples: the smooth step copies
      {{320, 240}, {0, 0}, {1, 2}},
      {{100, 75}, {0, 0}, {1, 1}},            // smaller than the screen: no copy below 1 x
      {{4000, 3000}, {2048, 2048}, {6, 10}},  // held within the largest texture
      {{0, 0}, {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::prescale_factors(c.picture, c.max_texture), c.factors)
        << "picture " << c.picture.width << " x " << c.picture.height;
  }
}

}  // namespace
