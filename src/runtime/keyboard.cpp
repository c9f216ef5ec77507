#include "runtime/keyboard.h"

#include "hw/dos.h"

namespace runtime {

std::int16_t key_waiting() {
  return dos::key_available() ? 1 : 0;
}

std::int16_t read_key() {
  return dos::read_key_no_echo();
}

}  // namespace runtime
