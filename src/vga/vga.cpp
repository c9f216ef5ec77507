#include "vga/vga.h"

#include "hw/ports.h"

namespace vga {
namespace {

constexpr std::uint16_t pel_mask = 0x3C6;           // ANDed with each pixel before the look-up
constexpr std::uint16_t pel_read_address = 0x3C7;   // the entry the next data reads come from
constexpr std::uint16_t pel_write_address = 0x3C8;  // the entry the next data writes go to
constexpr std::uint16_t pel_data = 0x3C9;           // red, green, blue, then the next entry
constexpr std::uint16_t input_status_1 = 0x3DA;
constexpr std::uint8_t vertical_retrace_bit = 0x08;

// The mode 13h frame buffer: A000:0000, stored as the 8086 stores a far pointer.
hw::FarPointer video_memory = {0x0000, 0xA000};

}  // namespace

void set_video_mode(std::int16_t mode) {
  hw::int10h(static_cast<std::uint16_t>(mode));
}

void put_pixel(std::int16_t x, std::int16_t y, std::int16_t colour) {
  if (x < 0 || x > 319 || y < 0 || y > 199) return;
  // y * 320 + x without a multiply: y * 256 + y * 64 + x.
  const std::uint16_t offset = static_cast<std::uint16_t>((y << 8) + (y << 6) + x);
  hw::poke_byte(video_memory.segment, static_cast<std::uint16_t>(video_memory.offset + offset),
                static_cast<std::uint8_t>(colour));
}

// Every DAC operation sets the mask and its own address first: none relies on where the DAC's
// automatic advance was left by the one before.
void set_palette_entry(std::int16_t index, PaletteEntry entry) {
  hw::out(pel_mask, 0xFF);
  hw::out(pel_write_address, static_cast<std::uint8_t>(index));
  hw::out(pel_data, entry.red);
  hw::out(pel_data, entry.green);
  hw::out(pel_data, entry.blue);
}

void get_palette_entry(std::int16_t index, PaletteEntry* entry) {
  hw::out(pel_mask, 0xFF);
  hw::out(pel_read_address, static_cast<std::uint8_t>(index));
  entry->red = hw::in(pel_data);
  entry->green = hw::in(pel_data);
  entry->blue = hw::in(pel_data);
}

void set_red_entry(std::uint8_t index, std::uint8_t red) {
  hw::out(pel_mask, 0xFF);
  hw::out(pel_write_address, index);
  hw::out(pel_data, red);
  hw::out(pel_data, 0x00);
  hw::out(pel_data, 0x00);
}

// The DAC hands out whole entries: green and blue must be read too, then dropped.
void get_red_entry(std::int16_t index, std::uint8_t* red) {
  hw::out(pel_mask, 0xFF);
  hw::out(pel_read_address, static_cast<std::uint8_t>(index));
  *red = hw::in(pel_data);
  hw::in(pel_data);
  hw::in(pel_data);
}

std::int16_t in_vertical_retrace() {
  return (hw::in(input_status_1)&vertical_retrace_bit) ? 1 : 0;
}

void wait_for_retrace() {
  while (in_vertical_retrace()) {
  }  // let a retrace already under way pass
  while (!in_vertical_retrace()) {
  }
}

}  // namespace vga
