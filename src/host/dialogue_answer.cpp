#include "host/dialogue_answer.h"

#include <string>

#include "runtime/number_notation.h"

namespace host {
namespace {

// A text's characters, for the dialogue's number reader.
struct TextCharacters {
  std::string_view text;
  std::size_t at = 0;
  int next() {
    return at < text.size() ? static_cast<unsigned char>(text[at++]) : runtime::end_of_text;
  }
  void unread(int c) {
    if (c != runtime::end_of_text) --at;
  }
};

}  // namespace

sim::Answer dialogue_number(std::string_view text) {
  TextCharacters characters{text};
  sim::Answer answer = {};
  runtime::TypedNumber typed;
  answer.read = runtime::read_number(characters, &answer.value, &typed);
  answer.fits = typed.fits;
  int after = characters.next();
  while (runtime::is_number_blank(after)) after = characters.next();
  if (answer.read && after == runtime::end_of_text) {
    sim::set_typed(&answer, typed.text);
  } else {
    answer.read = false;
    std::size_t begin = 0, end = text.size();
    while (begin < end && runtime::is_number_blank(static_cast<unsigned char>(text[begin])))
      ++begin;
    while (end > begin && runtime::is_number_blank(static_cast<unsigned char>(text[end - 1])))
      --end;
    sim::set_typed(&answer, std::string(text.substr(begin, end - begin)).c_str());
  }
  return answer;
}

}  // namespace host
