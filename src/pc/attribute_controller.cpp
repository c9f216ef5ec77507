#include "pc/attribute_controller.h"

namespace pc {
namespace {

constexpr std::uint8_t address_bits = 0x3F;  // the index and the palette address source
constexpr std::uint8_t index_bits = 0x1F;

}  // namespace

void AttributeController::write_p3c0(std::uint8_t value) {
  if (!expecting_data_) {
    address_ = value & address_bits;
  } else {
    const std::uint8_t index = address_ & index_bits;
    if (index < register_count) {
      registers_[index] = value;
      if (index == overscan_index) overscan_.store(value, std::memory_order_relaxed);
    }
  }
  expecting_data_ = !expecting_data_;
}

std::uint8_t AttributeController::read_p3c0() const {
  return address_;
}

std::uint8_t AttributeController::read_p3c1() const {
  const std::uint8_t index = address_ & index_bits;
  return index < register_count ? registers_[index] : 0;
}

void AttributeController::reset_flip_flop() {
  expecting_data_ = false;
}

void AttributeController::load(const Registers& registers) {
  registers_ = registers;
  overscan_.store(registers_[overscan_index], std::memory_order_relaxed);
  address_ = 0x20;
  expecting_data_ = false;
}

// The IBM VGA BIOS's parameter tables: palette registers, mode control, overscan, plane enable,
// panning, colour select.
const AttributeController::Registers& mode13_attribute_registers() {
  static constexpr AttributeController::Registers registers{
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
      0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};
  return registers;
}

const AttributeController::Registers& mode03_attribute_registers() {
  static constexpr AttributeController::Registers registers{
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
  return registers;
}

}  // namespace pc
