// Ctrl+F5's screenshot, saved beside the animation: compressing a 1600 x 1200 PNG as small as it
// goes takes longer than several frames, and the window must not stand still meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "pc/frame.h"

namespace host {

class ScreenshotSaver {
 public:
  ScreenshotSaver() = default;
  ~ScreenshotSaver();
  ScreenshotSaver(const ScreenshotSaver&) = delete;
  ScreenshotSaver& operator=(const ScreenshotSaver&) = delete;

  // Saves a copy of the frame as the next lavalamp-NNNN.png in the current folder, at 5 x 6, on
  // a thread of its own, and says on standard error what became of it. Never waits: frames
  // asked for while one is being saved wait their turn, so the numbers follow the presses.
  void save(const pc::Frame& frame);
  // Waits until every frame asked for is saved: before the process may end, so that no file is
  // left half made.
  void finish();

 private:
  void save_in_turn();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<pc::Frame>> waiting_;
  bool saving_ = false;  // a frame taken from waiting_ is being written
  std::thread thread_;
};

}  // namespace host
