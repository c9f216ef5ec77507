// The two numbers of the dialogue, and the values the rest of the program can work with.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

struct RunParameters {
  bool blob_count_read;
  std::int16_t blob_count;
  bool bandwidth_read;
  std::int16_t bandwidth;
};

// When the parameters can't be used (a number not read, a count outside 1..7281, a bandwidth of
// 0), writes the one-line reason into `line` and returns true.
bool refuse_parameters(const RunParameters& parameters, char* line, std::size_t size);

}  // namespace sim
