#include "pc/vga_dac.h"

namespace pc {
namespace {

std::uint8_t& component(Rgb6& entry, int which) {
  return which == 0 ? entry.red : which == 1 ? entry.green : entry.blue;
}

}  // namespace

void VgaDac::write_p3c6(std::uint8_t value) {
  std::lock_guard lock(mutex_);
  pixel_mask_ = value;
}

std::uint8_t VgaDac::read_p3c6() const {
  std::lock_guard lock(mutex_);
  return pixel_mask_;
}

// Setting an address restarts the three-byte cycle.
void VgaDac::write_p3c7(std::uint8_t index) {
  std::lock_guard lock(mutex_);
  read_index_ = index;
  read_component_ = 0;
}

void VgaDac::write_p3c8(std::uint8_t index) {
  std::lock_guard lock(mutex_);
  write_index_ = index;
  write_component_ = 0;
}

std::uint8_t VgaDac::read_p3c8() const {
  std::lock_guard lock(mutex_);
  return write_index_;
}

void VgaDac::write_p3c9(std::uint8_t value) {
  std::lock_guard lock(mutex_);
  component(write_latch_, write_component_) = value & 0x3F;
  if (++write_component_ == 3) {
    entries_[write_index_] = write_latch_;
    write_component_ = 0;
    ++write_index_;  // wraps at 256
  }
}

std::uint8_t VgaDac::read_p3c9() {
  std::lock_guard lock(mutex_);
  const std::uint8_t value = component(entries_[read_index_], read_component_);
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;
  }
  return value;
}

Palette VgaDac::palette() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::uint8_t VgaDac::pixel_mask() const {
  std::lock_guard lock(mutex_);
  return pixel_mask_;
}

void VgaDac::load(const Palette& palette) {
  std::lock_guard lock(mutex_);
  entries_ = palette;
}

}  // namespace pc
