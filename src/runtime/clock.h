#pragma once

#include <cstdint>

namespace runtime {

// Seconds since 1970-01-01 00:00 UTC, from the DOS local date and time and the TZ variable.
// Stored through `result` as well when it is not null.
std::int32_t time(std::int32_t* result);

}  // namespace runtime
