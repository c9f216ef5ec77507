// The pictures of the build with its extended precision in software against this build's, with
// the x87 unit: every pixel of the field over a table of seeds, point counts and bandwidths, and
// the whole palette ramp. The software build runs as its own program (both builds define the same
// functions); this test paints the x87 pictures itself.
//
// The default table is a representative few; LAVALAMP_IDENTITY_SWEEP=1 in the environment gives
// the wide table of scripts/extended-identity.sh, which also runs it against the WebAssembly
// build.
//
// The x87 build paints each field twice: with its fast path and with its faithful loop alone
// (LAVALAMP_FIELD=faithful).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc_fixture.h"
#include "runtime/random.h"
#include "sim/blob_field.h"
#include "sim/palette.h"

namespace {

// The software build's output for these arguments; empty when it failed. The native build's
// tool, or the command in LAVALAMP_SOFT_PICTURES (the WebAssembly build under node).
std::string soft_pictures(const std::string& arguments) {
  const char* other = std::getenv("LAVALAMP_SOFT_PICTURES");
  const std::string tool =
      other != nullptr && *other != 0 ? std::string(other) : "'" + std::string(SOFT_PICTURES) + "'";
  const std::string command = tool + " " + arguments;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : std::string{};
}

struct FieldCase {
  std::uint16_t seed;
  std::int16_t points;
  std::int16_t bandwidth;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", " << c.points << " points, bandwidth " << c.bandwidth;
}

std::string case_name(const ::testing::TestParamInfo<FieldCase>& info) {
  const FieldCase& c = info.param;
  const std::string bandwidth =
      c.bandwidth < 0 ? "minus" + std::to_string(-int{c.bandwidth}) : std::to_string(c.bandwidth);
  return "seed" + std::to_string(c.seed) + "_points" + std::to_string(c.points) + "_bandwidth" +
         bandwidth;
}

class SoftExtendedField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SoftExtendedField, PaintsEveryPixelAsTheX87Does) {
  const FieldCase& c = GetParam();
  const std::string soft =
      soft_pictures("field " + std::to_string(c.seed) + " " + std::to_string(c.points) + " " +
                    std::to_string(c.bandwidth));
  ASSERT_EQ(soft.size(), 320u * 200u) << "the software build's field";

  // The x87 build paints with its fast path, and with its faithful loop alone.
  for (const char* path : {"fast", "faithful"}) {
    ASSERT_EQ(setenv("LAVALAMP_FIELD", path, 1), 0);
    testing_pc::VirtualPc pc;
    std::vector<sim::Blob> blobs(c.points);
    pc.on_bus([&] {
      runtime::srand(c.seed);
      sim::scatter_blobs(blobs.data(), c.points);
      sim::render_field(blobs.data(), c.points, c.bandwidth);
    });
    ASSERT_EQ(unsetenv("LAVALAMP_FIELD"), 0);
    int differing = 0;
    for (std::uint16_t i = 0; i < 320 * 200; ++i) {
      const int x87 = pc.machine().video_memory().load(i);
      const int software = static_cast<unsigned char>(soft[i]);
      if (x87 != software && differing++ < 5)
        ADD_FAILURE() << path << " pixel (" << i % 320 << ", " << i / 320 << "): software "
                      << software << ", x87 " << x87;
    }
    EXPECT_EQ(differing, 0) << path;
  }
}

// Every sine and cosine path: the widest bandwidths keep all arguments below 2^-7, bandwidth 1
// reaches 374; negative bandwidths give arguments of -0 at the points themselves.
const std::vector<FieldCase> representative = {
    {1, 1, 1},        {2024, 1, -32768}, {7, 2, -5},       {31337, 3, 32767},
    {65535, 4, 1000}, {42, 5, 100},      {1234, 7, 3},     {8, 8, 8},
    {99, 10, -5},     {2024, 10, 8},     {500, 13, 1},     {3, 16, -32768},
    {77, 25, 3},      {1, 50, 8},        {65535, 100, -5}, {31337, 64, 1},
};

std::vector<FieldCase> sweep() {
  std::vector<FieldCase> cases;
  for (const std::uint16_t seed : {1, 2024, 31337, 65535})
    for (const std::int16_t bandwidth : {1, 3, 8, -5, 100, 1000, 32767, -32768})
      for (const std::int16_t points :
           {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 20, 25, 32, 40, 50, 64, 80, 100, 128, 160, 200})
        cases.push_back({seed, points, bandwidth});
  return cases;
}

std::vector<FieldCase> field_cases() {
  const char* wide = std::getenv("LAVALAMP_IDENTITY_SWEEP");
  return wide != nullptr && std::string(wide) == "1" ? sweep() : representative;
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftExtendedField, ::testing::ValuesIn(field_cases()), case_name);

TEST(SoftExtendedRamp, LoadsTheX87sRampWithItsPeakOf62) {
  const std::string soft = soft_pictures("ramp");
  ASSERT_EQ(soft.size(), 256u * 3u) << "the software build's palette";
  testing_pc::VirtualPc pc;
  pc.on_bus([] { sim::build_palette_ramp(); });
  const pc::Palette x87 = pc.machine().dac().palette();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(soft[3 * i]), x87[i].red) << "red of entry " << i;
    EXPECT_EQ(static_cast<unsigned char>(soft[3 * i + 1]), x87[i].green) << "green of entry " << i;
    EXPECT_EQ(static_cast<unsigned char>(soft[3 * i + 2]), x87[i].blue) << "blue of entry " << i;
  }
  EXPECT_EQ(soft[3 * 64], 62);
  EXPECT_EQ(soft[3 * 192], 62);
}

}  // namespace
