// SDL's video subsystem, on a desktop's display, for as long as this lives.
#pragma once

#include <string>

namespace host {

class SdlVideo {
 public:
  SdlVideo();
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  bool ok() const { return ok_; }
  // Why it did not start.
  const std::string& failure() const { return failure_; }

 private:
  bool ok_ = false;
  std::string failure_;
};

}  // namespace host
