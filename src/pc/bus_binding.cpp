#include "pc/bus_binding.h"

#include <cstdio>
#include <cstdlib>

#include "hw/dos.h"
#include "hw/ports.h"
#include "pc/machine.h"

namespace pc {
namespace {

thread_local Machine* bound_machine = nullptr;

[[noreturn, gnu::cold, gnu::noinline]] void no_machine() {
  std::fputs("emulated PC: hardware accessed from a thread that runs no program\n", stderr);
  std::abort();
}

Machine& machine() {
  if (!bound_machine) [[unlikely]]
    no_machine();
  return *bound_machine;
}

}  // namespace

BusBinding::BusBinding(Machine& machine) : previous_(bound_machine) {
  bound_machine = &machine;
}
BusBinding::~BusBinding() {
  bound_machine = previous_;
}

}  // namespace pc

namespace hw {

void out(std::uint16_t port, std::uint8_t value) {
  pc::machine().out(port, value);
}
std::uint8_t in(std::uint16_t port) {
  return pc::machine().in(port);
}
void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  pc::machine().poke_byte(segment, offset, value);
}
void int10h(std::uint16_t ax) {
  pc::machine().int10h(ax);
}

}  // namespace hw

namespace dos {

std::size_t read_handle(int handle, char* buffer, std::size_t size) {
  return pc::machine().dos_read(handle, buffer, size);
}
std::size_t write_handle(int handle, const char* bytes, std::size_t size) {
  return pc::machine().dos_write(handle, bytes, size);
}
bool is_character_device(int handle) {
  return pc::machine().dos_is_character_device(handle);
}
bool key_available() {
  return pc::machine().dos_key_available();
}
std::uint8_t read_key_no_echo() {
  return pc::machine().dos_read_key();
}
DateTime get_date_time() {
  return pc::machine().dos_date_time();
}
Arena heap_arena() {
  return pc::machine().dos_heap_arena();
}
void terminate(int exit_code) {
  throw pc::ProgramExit{exit_code};
}

}  // namespace dos
