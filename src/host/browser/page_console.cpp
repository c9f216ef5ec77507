#include "host/browser/page_console.h"

#include "host/browser/page_bridge.h"

namespace host {

std::size_t PageConsole::read(char* buffer, std::size_t size) {
  return size == 0 ? 0 : page::read_line(buffer, size);
}

std::size_t PageConsole::write(int handle, const char* bytes, std::size_t size) {
  page::write(handle, bytes, size);
  return size;
}

}  // namespace host
