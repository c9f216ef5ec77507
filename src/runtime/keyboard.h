#pragma once

#include <cstdint>

namespace runtime {

// Nonzero while a keyboard character waits; takes nothing.
std::int16_t key_waiting();

// Waits for one character and takes it, without echo. An extended key comes as 0, then its scan
// code on the next call.
std::int16_t read_key();

}  // namespace runtime
