#pragma once

namespace runtime {

// The runtime's start-up code: the floating-point unit set as the program's arithmetic expects it
// (runtime/math.h), fresh stream, heap and random state, then main; at its return the
// standard output is flushed and the program ends with main's result as its exit status. When
// standard output could not be written, the status is 1 instead, so that a lost farewell is not
// reported as success.
[[noreturn]] void start_program(int (*main_function)());

}  // namespace runtime
