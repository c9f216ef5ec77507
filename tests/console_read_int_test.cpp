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

// What a read keeps of what was typed, for a refusal that quotes it.
struct TypedCase {
  const char* name;
  const char* input;
  bool read;
  const char* number_text;
  bool overflowed;
  const char* rest_of_line;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
  *out << c.name;
}

class ConsoleReadIntTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(ConsoleReadIntTyped, KeepsTheNumberAsTypedWhetherItFitsAndTheRestOfItsLine) {
  const TypedCase& c = GetParam();
  testing_pc::VirtualPc pc({.input = c.input});
  pc.on_bus([&] {
    runtime::console_reset();
    std::int16_t target = 0;
    runtime::console_read_int(&target);
    EXPECT_EQ(!runtime::console_input_failed(), c.read);
    EXPECT_STREQ(runtime::console_number_text(), c.number_text);
    EXPECT_EQ(runtime::console_number_overflowed(), c.overflowed);
    EXPECT_STREQ(runtime::console_rest_of_line(), c.rest_of_line);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Notation, ConsoleReadIntTyped,
    ::testing::Values(
        TypedCase{"plain", "  42\n", true, "42", false, ""},
        TypedCase{"spelled_as_typed", "-0x1F 7\r\n", true, "-0x1F", false, " 7"},
        TypedCase{"octal_stops_at_nine", "09\n", true, "0", false, "9"},
        TypedCase{"text_after_the_number", "10abc\n", true, "10", false, "abc"},
        TypedCase{"highest", "32767\n", true, "32767", false, ""},
        TypedCase{"one_past_the_highest", "32768\n", true, "32768", true, ""},
        TypedCase{"lowest", "-32768\n", true, "-32768", false, ""},
        TypedCase{"one_below_the_lowest", "-32769\n", true, "-32769", true, ""},
        TypedCase{"hex_beyond_16_bits", "0x10000\n", true, "0x10000", true, ""},
        TypedCase{"wrapping_to_one", "65537\n", true, "65537", true, ""},
        TypedCase{"wrapping_in_32_bits_to_one", "4294967297\n", true, "4294967297", true, ""},
        TypedCase{"leading_zeros_fit", "0000000000000000000000000000001\n", true,
                  "000000000000000000000...", false, ""},
        TypedCase{"no_number", "ten\n", false, "", false, "ten"},
        TypedCase{"sign_then_blank", "- 5\n", false, "-", false, " 5"},
        TypedCase{"hex_prefix_alone", "0xg\n", false, "0x", false, "g"},
        TypedCase{"end_of_input", "", false, "", false, ""},
        TypedCase{"ctrl_z_ends_the_rest", "5 x\x1a y\n", true, "5", false, " x"},
        TypedCase{"long_rest_cut", "1 abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n", true,
                  "1", false, " abcdefghijklmnopqrstuvwxyzabcdefghij..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleStartLine, BreaksTheLineOnlyWhereAPromptOrAnUnendedAnswerLeftIt) {
  testing_pc::VirtualPc pc({.input = "5\n7"});
  pc.on_bus([&] {
    runtime::console_reset();
    std::int16_t value = 0;
    runtime::console_start_line();  // a program starts on a line of its own
    EXPECT_EQ(pc.console().output(), "");
    runtime::console_write("A? ");
    runtime::console_read_int(&value);  // "5" and its Enter, echoed
    runtime::console_start_line();
    EXPECT_EQ(pc.console().output(), "A? ");
    runtime::console_write("B? ");
    runtime::console_read_int(&value);  // "7" without Enter: the line stays open
    runtime::console_start_line();
    EXPECT_EQ(pc.console().output(), "A? B? \n");
    runtime::console_start_line();
    EXPECT_EQ(pc.console().output(), "A? B? \n");
  });
}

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
