// Text a window front end owes the terminal it was started from (the clear that text mode
// makes, as the BIOS clears the text screen), written without ever waiting for the terminal:
// one that stopped reading (frozen, flow control) holds it back, and the run serves its signals
// meanwhile and tries again (FrontEnd::output_waits), the farewell after it.
#pragma once

#include <string>
#include <string_view>

namespace host {

class TerminalText {
 public:
  // Nothing when standard output is no terminal.
  void write(std::string_view bytes);
  // As much of what waits as the terminal takes at once.
  void flush();
  bool waits() const { return !waiting_.empty(); }

 private:
  std::string waiting_;
};

}  // namespace host
