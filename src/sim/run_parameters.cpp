#include "sim/run_parameters.h"

#include <cstdio>

#include "sim/blob_field.h"

namespace sim {

bool refuse_parameters(const RunParameters& p, char* line, std::size_t size) {
  if (!p.blob_count_read) {
    std::snprintf(line, size,
                  "lavalamp: no number of points was read; give a whole number from 1 to %d\n",
                  max_blob_count);
  } else if (p.blob_count < 1 || p.blob_count > max_blob_count) {
    std::snprintf(
        line, size,
        "lavalamp: %d points is out of range; the number of points must be from 1 to %d\n",
        p.blob_count, max_blob_count);
  } else if (!p.bandwidth_read) {
    std::snprintf(
        line, size,
        "lavalamp: no bandwidth was read; give a whole number from -32768 to 32767, not 0\n");
  } else if (p.bandwidth == 0) {
    std::snprintf(
        line, size,
        "lavalamp: a bandwidth of 0 is out of range; it must be from -32768 to 32767, not 0\n");
  } else {
    return false;
  }
  return true;
}

}  // namespace sim
