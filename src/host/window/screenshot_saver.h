// Ctrl+F5's screenshot, saved beside the animation: compressing a 1600 x 1200 PNG as small as it
// goes takes longer than several frames, and the window must not stand still meanwhile.
#pragma once

#include <memory>
#include <thread>

#include "pc/frame.h"

namespace host {

class ScreenshotSaver {
 public:
  ScreenshotSaver() = default;
  ~ScreenshotSaver() { finish(); }
  ScreenshotSaver(const ScreenshotSaver&) = delete;
  ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;

  // Saves a copy of the frame as the next lavalamp-NNNN.png in the current folder, at 5 x 6, on
  // a thread of its own, and says on standard error what became of it. A save still under way
  // is finished first, so the numbers follow the order of the presses.
  void save(const pc::Frame& frame);
  // Waits for the save under way, if any: before the process may end, so that no file is left
  // half made.
  void finish();

 private:
  std::unique_ptr<pc::Frame> frame_ = std::make_unique<pc::Frame>();
  std::thread saving_;
};

}  // namespace host
