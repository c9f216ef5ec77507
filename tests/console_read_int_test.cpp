// Reading numbers as the dialogue does: the notation, what stays unread, and failure.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pc_fixture.h"
#include "runtime/console.h"

namespace {

struct ReadCase {
  const char* name;
  const char* input;
  // The value each consecutive read gives, or nothing when that read fails.
  std::vector<std::optional<std::int16_t>> reads;
};

class ConsoleReadInt : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ConsoleReadInt, ReadsInTheRuntimeNotation) {
  const ReadCase& c = GetParam();
  testing_pc::VirtualPc pc({.input = c.input});
  pc.on_bus([&] {
    runtime::console_reset();
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      std::int16_t target = 12345;
      runtime::console_read_int(&target);
      if (c.reads[i]) {
        EXPECT_FALSE(runtime::console_input_failed()) << "read " << i;
        EXPECT_EQ(target, *c.reads[i]) << "read " << i;
      } else {
        EXPECT_TRUE(runtime::console_input_failed()) << "read " << i;
        EXPECT_EQ(target, 12345) << "a failed read keeps the target, read " << i;
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Notation, ConsoleReadInt,
    ::testing::Values(ReadCase{"decimal", "42\n", {42}},
                      ReadCase{"blanks_before", " \t\v\f\r 7\n", {7}},
                      ReadCase{"enter_before_the_number", "\n\n15\n", {15}},
                      ReadCase{"two_numbers_on_one_line", "12 34\n", {12, 34}},
                      ReadCase{"plus_and_minus", "+5 -6\n", {5, -6}},
                      ReadCase{"minus_zero", "-0\n", {0}}, ReadCase{"octal", "010\n", {8}},
                      ReadCase{"nine_ends_an_octal_number", "09\n", {0, 9}},
                      ReadCase{"hexadecimal_either_case", "0x1f 0X1F 0xAb\n", {31, 31, 171}},
                      ReadCase{"zero_then_a_letter", "0q\n", {0, std::nullopt}},
                      ReadCase{"hex_prefix_without_digits", "0x\n", {std::nullopt}},
                      ReadCase{"low_sixteen_bits", "40000\n", {-25536}},
                      ReadCase{"wraps_in_thirty_two_bits", "4294967297\n", {1}},
                      ReadCase{"negative_wraps", "-32769\n", {32767}},
                      ReadCase{"stops_at_a_letter", "12abc\n", {12, std::nullopt}},
                      ReadCase{"no_number", "abc\n5\n", {std::nullopt, std::nullopt}},
                      ReadCase{"sign_alone", "- 5\n", {std::nullopt}},
                      ReadCase{"end_of_input", "", {std::nullopt, std::nullopt}},
                      ReadCase{"last_number_without_line_break", "77", {77, std::nullopt}},
                      ReadCase{"carriage_returns_dropped", "1\r\n2\r\n", {1, 2}},
                      ReadCase{"ctrl_z_ends_input", "3\x1a 4\n", {3, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleReadIntFlushing, APromptIsWrittenBeforeTheReadWaits) {
  testing_pc::VirtualPc pc({.input = "5\n"});
  pc.on_bus([&] {
    runtime::console_reset();
    runtime::console_write("Bandwidth? ");  // not a terminal: stays buffered...
    EXPECT_EQ(pc.console().output(), "");
    std::int16_t value = 0;
    runtime::console_read_int(&value);  // ...until the read begins
    EXPECT_EQ(pc.console().output(), "Bandwidth? ");
  });
}

TEST(ConsoleReadIntFlushing, AFailedStreamReadsNothingMore) {
  testing_pc::VirtualPc pc({.input = "x\n1\n"});
  pc.on_bus([&] {
    runtime::console_reset();
    std::int16_t value = 0;
    runtime::console_read_int(&value);
    const int reads = pc.console().reads();
    runtime::console_read_int(&value);
    EXPECT_EQ(pc.console().reads(), reads);
  });
}

TEST(ConsoleWrite, WritesAtOnceToATerminal) {
  testing_pc::VirtualPc pc({.input = "", .output_is_terminal = true});
  pc.on_bus([&] {
    runtime::console_reset();
    runtime::console_write("How many points? ");
    EXPECT_EQ(pc.console().output(), "How many points? ");
    runtime::console_write("a\nb");
    EXPECT_EQ(pc.console().output_writes(), 2);
    EXPECT_EQ(pc.console().output(), "How many points? a\nb");
  });
}

}  // namespace
