#include "host/browser/page_answers.h"

#include <cstddef>
#include <cstdint>

#include "runtime/number_notation.h"

namespace host {
namespace {

// The characters handed to the program, read as its runtime reads its input stream.
class TextSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int next() {
    if (at_ >= text_.size()) {
      ++at_;  // past the end: unread() puts the end back as one character
      return runtime::end_of_text;
    }
    return static_cast<unsigned char>(text_[at_++]);
  }
  void unread(int) { --at_; }
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The next number's whole spelling, from its sign to its last digit, or empty when none reads.
std::string next_number(TextSource& source, std::string_view text, bool& failed) {
  if (failed) return {};
  std::int16_t value = 0;
  runtime::TypedNumber typed{};
  if (!runtime::read_number(source, &value, &typed)) {
    failed = true;
    return {};
  }
  const std::size_t end = source.at();
  const auto length = static_cast<std::size_t>(typed.length);
  return std::string(text.substr(end - length, length));
}

}  // namespace

TypedAnswers typed_answers(std::string_view input) {
  TextSource source(input);
  bool failed = false;
  TypedAnswers answers;
  answers.points = next_number(source, input, failed);
  answers.bandwidth = next_number(source, input, failed);
  return answers;
}

}  // namespace host
