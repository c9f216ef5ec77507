#include "sim/run_parameters.h"

#include <cstdio>
#include <cstring>

#include "sim/blob_field.h"

namespace sim {
namespace {

constexpr const char* bandwidth_range = "-32768 to 32767, not 0";

// The value in parentheses after the typed text when that spells it otherwise ("010", "0x0",
// "+5"), so that the user sees what it was read as; nothing when the text is the plain number.
void value_note(const Answer& answer, char* note, std::size_t size) {
  char plain[16];
  std::snprintf(plain, sizeof plain, "%d", answer.value);
  if (std::strcmp(plain, answer.typed) == 0) {
    note[0] = '\0';
  } else {
    std::snprintf(note, size, " (%d)", answer.value);
  }
}

}  // namespace

void set_typed(Answer* answer, const char* text) {
  const std::size_t room = sizeof answer->typed - 1;
  const std::size_t length = std::strlen(text);
  const std::size_t kept = length <= room ? length : room - 3;
  for (std::size_t i = 0; i < kept; ++i) {
    // One line, whatever was typed: a control character shows as '?'.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    answer->typed[i] = c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (kept < length) std::memcpy(answer->typed + kept, "...", 3);
  answer->typed[kept < length ? room : kept] = '\0';
}

bool refuse_parameters(const RunParameters& p, char* reason, std::size_t size) {
  const Answer& count = p.blob_count;
  const Answer& width = p.bandwidth;
  char note[16];
  if (!count.read && count.typed[0] == '\0') {
    std::snprintf(reason, size, "the input ended before a number of points (1 to %d) was typed",
                  max_blob_count);
  } else if (!count.read) {
    std::snprintf(reason, size, "'%s' is not a number of points (1 to %d)", count.typed,
                  max_blob_count);
  } else if (!count.fits || count.value < 1 || count.value > max_blob_count) {
    if (count.fits) {
      value_note(count, note, sizeof note);
    } else {
      note[0] = '\0';  // its low 16 bits are no number the user typed
    }
    std::snprintf(reason, size, "'%s'%s is out of range for a number of points (1 to %d)",
                  count.typed, note, max_blob_count);
  } else if (!width.read && p.bandwidth_unasked) {
    std::snprintf(reason, size,
                  "'%s' after %s points is not a number; the bandwidth (%s) was never asked for",
                  width.typed, count.typed, bandwidth_range);
  } else if (!width.read && width.typed[0] == '\0') {
    std::snprintf(reason, size, "the input ended before a bandwidth (%s) was typed",
                  bandwidth_range);
  } else if (!width.read) {
    std::snprintf(reason, size, "'%s' is not a bandwidth (%s)", width.typed, bandwidth_range);
  } else if (!width.fits) {
    std::snprintf(reason, size, "'%s' is out of range for a bandwidth (%s)", width.typed,
                  bandwidth_range);
  } else if (width.value == 0) {
    value_note(width, note, sizeof note);
    std::snprintf(reason, size, "'%s'%s cannot be the bandwidth (%s)", width.typed, note,
                  bandwidth_range);
  } else {
    return false;
  }
  return true;
}

}  // namespace sim
