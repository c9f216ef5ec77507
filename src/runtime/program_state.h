// Where the runtime keeps what a run of the program carries from one call to the next: the
// console's streams, the heap's high-water mark, the random sequence.
//
// Natively every run has a thread of its own, bound to its emulated PC (pc/bus_binding.h), and
// one process may run several, each on its own machine: the state is the thread's. Built for DOS
// (LAVALAMP_DOS), one program is the whole process and has no thread-local storage: the state is
// plain static data. Either way the runtime's start-up (runtime/startup.h) makes it fresh.
#pragma once

#ifdef LAVALAMP_DOS
#define PROGRAM_STATE static
#else
#define PROGRAM_STATE static thread_local
#endif
