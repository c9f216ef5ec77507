// The two numbers of the dialogue, and the values the rest of the program can work with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

inline constexpr std::size_t answer_text_size = 48;

// One answer as it was read: the value the runtime stored and what the user typed for it.
struct Answer {
  bool read;           // a number was read
  std::int16_t value;  // its low 16 bits, as stored
  bool fits;           // the number typed lies within -32768..32767
  // The number as typed; when none was read, the text that stood where it was required
  // (empty when the input ended there). Zero-terminated.
  char typed[answer_text_size];
};

struct RunParameters {
  Answer blob_count;
  Answer bandwidth;
  // The bandwidth's text came from the line of the points, after them: the user was never
  // asked for it.
  bool bandwidth_unasked;
};

// Copies text into an answer's `typed`, cut with "..." when it is too long.
void set_typed(Answer* answer, const char* text);

// When the parameters can't be used (a number not read or not fitting in 16 bits, a count
// outside 1..7281, a bandwidth of 0), writes the reason into `reason`, one line without the
// program's name and without a line break, and returns true. The reason quotes what was typed
// and says what is accepted.
bool refuse_parameters(const RunParameters& parameters, char* reason, std::size_t size);

}  // namespace sim
