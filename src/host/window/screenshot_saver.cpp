#include "host/window/screenshot_saver.h"

#include <cstdio>
#include <string>

#include "image/screenshot.h"

namespace host {

ScreenshotSaver::~ScreenshotSaver() {
  finish();
  if (thread_.joinable()) thread_.join();
}

void ScreenshotSaver::save(const pc::Frame& frame) {
  auto copy = std::make_unique<pc::Frame>(frame);
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(copy));
    if (saving_) return;  // the thread takes it when it is done with the one before
    saving_ = true;
  }
  if (thread_.joinable()) thread_.join();  // it ran out of frames and has ended, or is ending
  thread_ = std::thread([this] { save_in_turn(); });
}

void ScreenshotSaver::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !saving_; });
}

void ScreenshotSaver::save_in_turn() {
  for (;;) {
    std::unique_ptr<pc::Frame> frame;
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.empty()) {
        saving_ = false;
        changed_.notify_all();
        return;
      }
      frame = std::move(waiting_.front());
      waiting_.pop_front();
    }
    const image::Result<std::string> name = image::save_numbered_screenshot(*frame, ".", 5);
    if (!name) {
      std::fprintf(stderr, "lavalamp: no screenshot saved: %s\n", name.error().c_str());
    } else {
      std::fprintf(stderr, "lavalamp: screenshot saved as %s\n", name->c_str());
    }
  }
}

}  // namespace host
