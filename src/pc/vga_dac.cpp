#include "pc/vga_dac.h"

#include "pc/dac_colour.h"

namespace pc {
namespace {

constexpr std::uint8_t state_read_mode = 0x03;
constexpr std::uint8_t state_write_mode = 0x00;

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

void VgaDac::write_p3c7(std::uint8_t index) {
  std::lock_guard lock(mutex_);
  read_index_ = index;
  write_index_ = static_cast<std::uint8_t>(index + 1);
  component_ = 0;
  mode_ = Mode::read;
}

std::uint8_t VgaDac::read_p3c7() const {
  std::lock_guard lock(mutex_);
  return mode_ == Mode::read ? state_read_mode : state_write_mode;
}

void VgaDac::write_p3c8(std::uint8_t index) {
  std::lock_guard lock(mutex_);
  write_index_ = index;
  read_index_ = static_cast<std::uint8_t>(index - 1);
  component_ = 0;
  mode_ = Mode::write;
}

std::uint8_t VgaDac::read_p3c8() const {
  std::lock_guard lock(mutex_);
  return write_index_;
}

void VgaDac::write_p3c9(std::uint8_t value) {
  std::lock_guard lock(mutex_);
  component(write_latch_, component_) = value & 0x3F;
  if (++component_ == 3) {
    entries_[write_index_] = write_latch_;
    entry_written(write_index_);
    component_ = 0;
    ++write_index_;  // wraps at 256
  }
}

std::uint8_t VgaDac::read_p3c9() {
  std::lock_guard lock(mutex_);
  const std::uint8_t value = component(entries_[read_index_], component_);
  if (++component_ == 3) {
    component_ = 0;
    ++read_index_;
  }
  return value;
}

Palette VgaDac::palette() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void VgaDac::copy_shown(Palette& palette, Colours& colours) const {
  std::lock_guard lock(mutex_);
  for (std::size_t value = 0; value < palette.size(); ++value) {
    palette[value] = entries_[value & pixel_mask_];
    colours[value] = wide_entries_[value & pixel_mask_];
  }
}

std::uint8_t VgaDac::pixel_mask() const {
  std::lock_guard lock(mutex_);
  return pixel_mask_;
}

void VgaDac::load(const Palette& palette) {
  std::lock_guard lock(mutex_);
  entries_ = palette;
  for (std::size_t i = 0; i < entries_.size(); ++i) entry_written(i);
}

void VgaDac::entry_written(std::size_t index) {
  wide_entries_[index] = widen(entries_[index]);
}

}  // namespace pc
