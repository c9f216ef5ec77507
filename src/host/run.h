// One run of the program on an emulated PC, shown by a front end (host/front_end.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/front_end.h"
#include "pc/machine.h"

namespace host {

// Opens the front end; nullptr, with the reason in `why`, when none can be had. Called once the
// run's signals are set up, so that every thread the front end starts blocks them too.
using OpenFrontEnd = std::function<std::unique_ptr<FrontEnd>(std::string& why)>;

// Runs the program to its end and gives its exit status.
//
// On a clock that advances by itself the program runs on a thread of its own, and the calling
// thread serves the front end: each mode switch, the frames as they fall due, the keys, and the
// signals: interrupt, quit, termination and hang-up end the run with 128 + the signal, after the
// terminal or the window has been given back; Ctrl-Z gives the terminal back and stops the job,
// fg takes it again and shows the whole picture, and a job in the background waits, stopped,
// until it has the terminal. However the run ends, what was typed ahead is dropped and the
// shell's prompt starts on a line of its own.
//
// On a virtual clock the program runs on the calling thread in lockstep with the front end: a
// frame due is presented at the next retrace the program reaches, in no time, so a recording
// front end sees every frame it asks for.
//
// In a browser page (a WebAssembly build) there is one thread, and every run is in lockstep: on
// the page's clock the program's waits for the retrace, and a short one about every 16 ms while
// it paints, hand the thread back to the page.
//
// With no front end to be had, or on a clock of its own no descriptor or thread that the run
// needs (host/resource_unavailable.h), says why in one line on standard error and gives 1, before
// the dialogue. Nothing it writes to a terminal waits for it (FrontEnd::output_waits); a terminal
// found gone is the hang-up it is (pc/terminal_hangup.h).
int run(pc::Machine& machine, const OpenFrontEnd& open);

}  // namespace host
