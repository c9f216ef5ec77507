#pragma once

namespace runtime {

// Writes "Abnormal program termination" to standard error and ends the program with status 3.
[[noreturn]] void abnormal_termination();

}  // namespace runtime
