// The C++ side of the start-up: the arithmetic is chosen, then the program image runs. The .COM
// holds the program twice, the same sources compiled for the x87 unit and for the software
// extended format; the x87 one runs when a coprocessor answers, the software one when none does
// or when the environment holds 87=N (for a coprocessor whose results differ from a 387's, and
// for tests).
#include <cstdint>

#include "dos/services.h"
#include "hw/dos.h"
#include "sim/program.h"

// The software image's entry point: the same function, its symbols renamed when linked.
extern "C" void soft_program_image() __asm__("soft__ZN3sim13program_imageEv");

namespace {

// FNINIT and FNSTSW/FNSTCW do not wait for a coprocessor: without one nothing is stored and the
// patterns put there first stay.
bool coprocessor_present() {
  std::uint16_t status = 0x5A5A;
  __asm__ volatile("fninit\n\tfnstsw %0" : "+m"(status));
  if ((status & 0xFF) != 0) return false;
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "+m"(control));
  return (control & 0x103F) == 0x003F;
}

bool software_arithmetic_asked() {
  char value[8];
  return dos::find_environment_variable("87", value, sizeof value) &&
         (value[0] == 'N' || value[0] == 'n');
}

}  // namespace

extern "C" [[noreturn]] void dos_start() {
  if (!software_arithmetic_asked() && coprocessor_present()) sim::program_image();
  soft_program_image();
  __builtin_unreachable();
}

namespace dos {

bool find_environment_variable(const char* name, char* value, std::size_t size) {
  const std::uint16_t segment = environment_segment();
  auto byte_at = [segment](std::uint16_t offset) {
    char c;
    far_read(segment, offset, &c, 1);
    return c;
  };
  std::uint16_t offset = 0;
  // Strings until an empty one; the block is at most 32 KB.
  while (offset < 0x8000 && byte_at(offset) != '\0') {
    std::uint16_t i = 0;
    while (name[i] != '\0' && byte_at(static_cast<std::uint16_t>(offset + i)) == name[i]) ++i;
    const bool match = name[i] == '\0' && byte_at(static_cast<std::uint16_t>(offset + i)) == '=';
    if (match) {
      offset = static_cast<std::uint16_t>(offset + i + 1);
      for (std::size_t n = 0; n < size; ++n) {
        value[n] = byte_at(static_cast<std::uint16_t>(offset + n));
        if (value[n] == '\0') return true;
      }
      return false;
    }
    while (byte_at(offset) != '\0') ++offset;
    ++offset;
  }
  return false;
}

}  // namespace dos
