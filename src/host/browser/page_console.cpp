#include "host/browser/page_console.h"

#include "host/browser/page_bridge.h"

namespace host {

std::size_t PageConsole::read(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t length = page::read_line(buffer, size);
  taken_.append(buffer, length);
  return length;
}

std::size_t PageConsole::write(int handle, const char* bytes, std::size_t size) {
  page::write(handle, bytes, size);
  return size;
}

}  // namespace host
