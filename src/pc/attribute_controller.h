// The VGA's attribute controller: the registers between video memory and the DAC. In mode 13h
// each pixel byte goes to the DAC as it is; what a program can still see here is the overscan
// colour, the pixel value the screen's border shows.
//
// 3C0h (W)  Address and data in one port. A flip-flop says which a write is: the first write
//           after a read of 3DAh is the address, the next the data for it, and so on in turns.
//           Address bits 0-4 choose the register; bit 5 (palette address source) is set while
//           the screen shows video memory.
// 3C0h (R)  The address register.
// 3C1h (R)  The register the address chooses.
// 3DAh (R)  Reading input status register 1 resets the flip-flop to address.
//
// Index 00h-0Fh  palette registers
// Index 10h      attribute mode control
// Index 11h      overscan colour: the DAC index shown in the border around the 320 x 200 picture
// Index 12h      colour plane enable
// Index 13h      horizontal pixel panning
// Index 14h      colour select
// An address past 14h chooses no register: its data are dropped and it reads as 0.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace pc {

class AttributeController {
 public:
  static constexpr std::size_t register_count = 0x15;
  using Registers = std::array<std::uint8_t, register_count>;

  void write_p3c0(std::uint8_t value);
  std::uint8_t read_p3c0() const;
  std::uint8_t read_p3c1() const;
  void reset_flip_flop();  // the side effect of reading 3DAh

  // The video BIOS's mode switch: every register loaded with the mode's values, the flip-flop
  // at address and the palette address source set.
  void load(const Registers& registers);

  // Read by front ends on their own thread.
  std::uint8_t overscan_colour() const { return overscan_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::uint8_t overscan_index = 0x11;

  Registers registers_{};
  std::uint8_t address_ = 0x20;
  bool expecting_data_ = false;
  std::atomic<std::uint8_t> overscan_{0};  // a copy of register 11h for other threads
};

// What the BIOS loads for mode 13h and for text mode 03h; the border is index 0 in both.
const AttributeController::Registers& mode13_attribute_registers();
const AttributeController::Registers& mode03_attribute_registers();

}  // namespace pc
