#include "host/window/screenshot_saver.h"

#include <cstdio>
#include <string>

#include "image/screenshot.h"

namespace host {

void ScreenshotSaver::save(const pc::Frame& frame) {
  finish();
  *frame_ = frame;
  saving_ = std::thread([frame = frame_.get()] {
    const image::Result<std::string> name = image::save_numbered_screenshot(*frame, ".", 5);
    if (!name) {
      std::fprintf(stderr, "lavalamp: no screenshot saved: %s\n", name.error().c_str());
    } else {
      std::fprintf(stderr, "lavalamp: screenshot saved as %s\n", name->c_str());
    }
  });
}

void ScreenshotSaver::finish() {
  if (saving_.joinable()) saving_.join();
}

}  // namespace host
