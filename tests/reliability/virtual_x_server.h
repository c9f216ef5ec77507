// A virtual X server (Xvfb) of the test's own, on a display number it picks itself, and a look at
// which top-level windows it shows.
#pragma once

#include <sys/types.h>

#include <string>

namespace reliability {

class VirtualXServer {
 public:
  // Starts Xvfb and waits until it accepts connections; running() tells whether that worked.
  VirtualXServer();
  ~VirtualXServer();
  VirtualXServer(const VirtualXServer&) = delete;
  VirtualXServer& operator=(const VirtualXServer&) = delete;

  bool running() const { return pid_ > 0; }
  // ":N", for DISPLAY.
  const std::string& display() const { return display_; }
  // Whether a mapped top-level window whose title begins with this is on the screen.
  bool shows_window(const std::string& title) const;
  // The whole title of that window; empty when there is none.
  std::string window_title(const std::string& title_start) const;
  // A key pressed and released in that window; false when there is none.
  bool press_key(const std::string& title, const char* key_name) const;
  // The server goes away, as when the session ends.
  void stop();

 private:
  // One Xvfb, up to its saying it is ready; false when it never did.
  bool start();
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace reliability
