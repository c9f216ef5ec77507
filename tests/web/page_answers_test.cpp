#include "host/browser/page_answers.h"

#include <gtest/gtest.h>

namespace {

struct AnswersCase {
  const char* name;
  const char* input;
  const char* points;
  const char* bandwidth;
};

TEST(PageAnswers, TheNumbersTheProgramTookAsTheyWereTyped) {
  const AnswersCase cases[] = {
      {"two lines", "10\n8\n", "10", "8"},
      {"blank lines and blanks before", "\n\n   10\n \n\t 8  \n", "10", "8"},
      {"both on one line", "10 8\n", "10", "8"},
      {"octal and hexadecimal", "010\n0x1F\n", "010", "0x1F"},
      {"signs", "+5\n-3\n", "+5", "-3"},
      {"a number ended by a character of no digit", "09\n", "0", "9"},
      {"what follows the second is not taken", "10\n8 and more\n", "10", "8"},
      {"no second number yet", "10\n", "10", ""},
      {"no number", "ten\n8\n", "", ""},
      {"a sign without digits fails both", "-\n8\n", "", ""},
      {"nothing typed", "", "", ""},
      {"longer than the runtime keeps of it", "0000000000000000000000000000010\n1\n",
       "0000000000000000000000000000010", "1"},
  };
  for (const AnswersCase& c : cases) {
    const host::TypedAnswers answers = host::typed_answers(c.input);
    EXPECT_EQ(answers.points, c.points) << c.name;
    EXPECT_EQ(answers.bandwidth, c.bandwidth) << c.name;
  }
}

}  // namespace
