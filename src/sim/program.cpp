#include "sim/program.h"

#include <cstdint>

#include "runtime/clock.h"
#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/keyboard.h"
#include "runtime/random.h"
#include "runtime/startup.h"
#include "sim/blob_field.h"
#include "sim/palette.h"
#include "sim/run_parameters.h"
#include "vga/vga.h"

namespace sim {
namespace {

constexpr const char* farewell =
    "Lava lamp-ish attempt\n"
    "A DOS-era VGA demonstration, rebuilt to run on today's Linux machines.\n"
    "Made by the lavalamp developers, with thanks to the original's author.\n"
    "Questions, bugs and pictures: the issue tracker of the lavalamp project.";

}  // namespace

int main() {
  std::int16_t blob_count = 0;
  std::int16_t bandwidth = 0;
  Blob* blobs;

  runtime::console_write("Attempt at a Lava Lamp Simulation\n");
  runtime::console_write("How many points? ");
  runtime::console_read_int(&blob_count);
  const bool blob_count_read = !runtime::console_input_failed();
  runtime::console_write("Bandwidth? ");
  runtime::console_read_int(&bandwidth);
  const bool bandwidth_read = !runtime::console_input_failed();

  // A count outside the table's 16-bit size, a zero divisor or a number never typed would
  // overflow the table or divide by zero: refuse them before anything is switched.
  char refusal[160];
  if (refuse_parameters({blob_count_read, blob_count, bandwidth_read, bandwidth}, refusal,
                        sizeof refusal)) {
    runtime::console_write_error(refusal);
    return 1;
  }

  // The size in 16-bit arithmetic, as the original computed it.
  const auto table_size =
      static_cast<std::uint16_t>(static_cast<std::uint16_t>(blob_count) * sizeof(Blob));
  blobs = static_cast<Blob*>(runtime::allocate_block(table_size));
  runtime::srand(static_cast<std::uint16_t>(runtime::time(nullptr)));

  vga::set_video_mode(vga::mode_graphics_320x200);
  build_palette_ramp();
  scatter_blobs(blobs, blob_count);
  render_field(blobs, blob_count, bandwidth);

  // The keyboard is tested before every step, and never during one.
  while (!runtime::key_waiting()) rotate_palette_once();
  runtime::read_key();

  vga::set_video_mode(vga::mode_text_80x25);
  runtime::console_write(farewell);
  return 0;
}

void program_image() {
  runtime::start_program(&main);
}

}  // namespace sim
