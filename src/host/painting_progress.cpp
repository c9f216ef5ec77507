#include "host/painting_progress.h"

#include <cstdint>

#include "sim/blob_field.h"

namespace host {

int field_rows_begun(const pc::VideoMemory& memory) {
  for (int y = sim::field_rows - 1; y >= 0; --y) {
    const auto row = static_cast<std::uint16_t>(y * pc::screen_width);
    for (int x = 0; x < sim::field_columns; ++x) {
      if (memory.load(static_cast<std::uint16_t>(row + x)) != 0) return y + 1;
    }
  }
  return 0;
}

}  // namespace host
