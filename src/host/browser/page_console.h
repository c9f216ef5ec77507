// What stands behind DOS handles 0, 1 and 2 in a page: the page's console, which shows what the
// program writes and hands it the lines the user types there (echoed as a terminal echoes them).
#pragma once

#include <string>

#include "pc/console_device.h"

namespace host {

class PageConsole final : public pc::ConsoleDevice {
 public:
  // Waits, giving the page the thread, until a line is typed.
  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t write(int handle, const char* bytes, std::size_t size) override;
  // The page's console is a character device, as a terminal is: the runtime flushes every write.
  bool is_character_device(int) const override { return true; }

  // Every character handed to the program so far, in order.
  const std::string& taken() const { return taken_; }

 private:
  std::string taken_;
};

}  // namespace host
