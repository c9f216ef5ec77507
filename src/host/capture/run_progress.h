// Progress of a headless run, for a terminal: while the field is painted, how far down it has
// come; then how many rotation steps have run. A thread of its own samples the machine's video
// memory and retrace count, both safe to read while the program runs, a few times a second.
#pragma once

#include <thread>

#include "host/capture/progress_line.h"
#include "pc/machine.h"

namespace host {

class RunProgress {
 public:
  RunProgress(pc::Machine& machine, int steps);
  ~RunProgress();  // stops sampling and wipes the line
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

 private:
  void sample(std::stop_token stop);

  pc::Machine& machine_;
  int steps_;
  ProgressLine line_;
  std::jthread sampler_;
};

}  // namespace host
