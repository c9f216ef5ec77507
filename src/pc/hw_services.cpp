// The PC's side of the program's hardware interface: every hw:: and dos:: function reaches the
// machine bound to the calling thread.
#include "hw/dos.h"
#include "hw/ports.h"
#include "pc/bus_binding.h"
#include "pc/machine.h"

namespace hw {

void out(std::uint16_t port, std::uint8_t value) {
  pc::bound_machine().out(port, value);
}
std::uint8_t in(std::uint16_t port) {
  return pc::bound_machine().in(port);
}
void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  pc::bound_machine().poke_byte(segment, offset, value);
}
void int10h(std::uint16_t ax) {
  pc::bound_machine().int10h(ax);
}

}  // namespace hw

namespace dos {

std::size_t read_handle(int handle, char* buffer, std::size_t size) {
  return pc::bound_machine().dos_read(handle, buffer, size);
}
std::size_t write_handle(int handle, const char* bytes, std::size_t size) {
  return pc::bound_machine().dos_write(handle, bytes, size);
}
bool is_character_device(int handle) {
  return pc::bound_machine().dos_is_character_device(handle);
}
bool key_available() {
  return pc::bound_machine().dos_key_available();
}
std::uint8_t read_key_no_echo() {
  return pc::bound_machine().dos_read_key();
}
DateTime get_date_time() {
  return pc::bound_machine().dos_date_time();
}
Arena heap_arena() {
  return pc::bound_machine().dos_heap_arena();
}
void terminate(int exit_code) {
  throw pc::ProgramExit{exit_code};
}

}  // namespace dos
