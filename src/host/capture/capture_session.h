// One headless run of the program for pictures: the very program image on an emulated PC in
// virtual time, its two answers typed by a scripted console, its clock set to a given second, and
// a key pressed so that exactly the asked number of rotation steps run. The run is the one every
// front end gets (host/run.h); the front end here records instead of showing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/console_device.h"
#include "pc/machine.h"

namespace host {

struct CaptureRequest {
  std::int16_t points = 1;
  std::int16_t bandwidth = 1;
  std::int64_t time = 0;         // the calendar second at power-on
  int steps = 0;                 // rotation steps before the key is taken
  bool record_palettes = false;  // keep the palette shown at the start of every step
};

struct CaptureResult {
  int exit_status = -1;
  bool screen_taken = false;
  pc::Frame screen;                        // the mode 13h screen and palette when the key was taken
  std::vector<pc::Palette> step_palettes;  // palette s: at the start of step s
  std::string program_errors;              // what the program wrote to standard error
};

class CaptureSession {
 public:
  explicit CaptureSession(const CaptureRequest& request);

  // For watching the run from another thread.
  pc::Machine& machine() { return machine_; }

  // Runs the program to its end on the calling thread. Once only.
  CaptureResult run();

 private:
  CaptureRequest request_;
  pc::ScriptedConsole* console_ = nullptr;  // owned by machine_
  pc::Machine machine_;
};

}  // namespace host
