// The program's hardware interface on a real PC under DOS: the ports by IN and OUT, the frame
// buffer by a store through FS, the video BIOS by INT 10h and DOS by INT 21h. The program runs
// as a .COM: CS = DS = ES = SS, so a near pointer is an offset in DS.
#include "dos/services.h"
#include "hw/dos.h"
#include "hw/ports.h"

namespace hw {

void out(std::uint16_t port, std::uint8_t value) {
  __asm__ volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

std::uint8_t in(std::uint16_t port) {
  std::uint8_t value;
  __asm__ volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void poke_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  __asm__ volatile(
      "movw %0, %%fs\n\t"
      "movb %1, %%fs:(%%bx)"
      :
      : "r"(segment), "q"(value), "b"(offset)
      : "memory");
}

void int10h(std::uint16_t ax) {
  // A BIOS may change any register but the segment registers; BP is saved by hand, as the
  // compiler may hold its frame in it.
  std::uint32_t eax = ax;
  __asm__ volatile(
      "pushl %%ebp\n\t"
      "int $0x10\n\t"
      "popl %%ebp"
      : "+a"(eax)
      :
      : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

}  // namespace hw

namespace dos {

std::size_t read_handle(int handle, char* buffer, std::size_t size) {
  const DosResult r = int21h({.ax = 0x3F00,
                              .bx = static_cast<std::uint16_t>(handle),
                              .cx = static_cast<std::uint16_t>(size),
                              .dx = near_offset(buffer)});
  return r.carry ? 0 : r.ax;
}

std::size_t write_handle(int handle, const char* bytes, std::size_t size) {
  const DosResult r = int21h({.ax = 0x4000,
                              .bx = static_cast<std::uint16_t>(handle),
                              .cx = static_cast<std::uint16_t>(size),
                              .dx = near_offset(bytes)});
  return r.carry ? 0 : r.ax;
}

bool is_character_device(int handle) {
  const DosResult r = int21h({.ax = 0x4400, .bx = static_cast<std::uint16_t>(handle)});
  return !r.carry && (r.dx & 0x80) != 0;
}

bool key_available() {
  return (int21h({.ax = 0x0B00}).ax & 0xFF) != 0;
}

std::uint8_t read_key_no_echo() {
  return static_cast<std::uint8_t>(int21h({.ax = 0x0700}).ax);
}

DateTime get_date_time() {
  // The date again after the time: a time read just past midnight belongs to the next day.
  DosResult date = int21h({.ax = 0x2A00});
  DosResult time;
  for (;;) {
    time = int21h({.ax = 0x2C00});
    const DosResult again = int21h({.ax = 0x2A00});
    if (again.cx == date.cx && again.dx == date.dx) break;
    date = again;
  }
  return DateTime{.year = date.cx,
                  .month = date.dx >> 8,
                  .day = date.dx & 0xFF,
                  .hour = time.cx >> 8,
                  .minute = time.cx & 0xFF,
                  .second = time.dx >> 8,
                  .hundredths = time.dx & 0xFF};
}

Arena heap_arena() {
  // One DOS memory block for the heap, taken at the first request: 64 KB (4096 paragraphs) when
  // DOS has them, else the largest block it has.
  static Arena arena = {{0}, 0};
  static bool asked = false;
  if (!asked) {
    asked = true;
    std::uint16_t paragraphs = 0x1000;
    DosResult r = int21h({.ax = 0x4800, .bx = paragraphs});
    if (r.carry && r.ax == 8 && r.bx != 0) {  // not enough memory: BX holds the largest block
      paragraphs = r.bx;
      r = int21h({.ax = 0x4800, .bx = paragraphs});
    }
    if (!r.carry) arena = {{r.ax}, static_cast<std::size_t>(paragraphs) * 16};
  }
  return arena;
}

void terminate(int exit_code) {
  int21h({.ax = static_cast<std::uint16_t>(0x4C00 | (exit_code & 0xFF))});
  __builtin_unreachable();
}

}  // namespace dos
