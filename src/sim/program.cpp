#include "sim/program.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/clock.h"
#include "runtime/console.h"
#include "runtime/far_table.h"
#include "runtime/heap.h"
#include "runtime/keyboard.h"
#include "runtime/number_notation.h"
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

// What the read just made of an answer, kept before the next read replaces it.
void note_answer(Answer* answer, std::int16_t value) {
  answer->read = !runtime::console_input_failed();
  answer->value = value;
  answer->fits = !runtime::console_number_overflowed();
  if (answer->read) {
    set_typed(answer, runtime::console_number_text());
    return;
  }
  // No number: what the read took before it gave up, and the rest of that line.
  char text[runtime::typed_number_size + runtime::rest_of_line_size + 1];
  std::snprintf(text, sizeof text, "%s%s", runtime::console_number_text(),
                runtime::console_rest_of_line());
  std::size_t length = std::strlen(text);
  while (length > 0 && runtime::is_number_blank(static_cast<unsigned char>(text[length - 1])))
    text[--length] = '\0';
  set_typed(answer, text);
}

bool is_blank_text(const char* text) {
  for (const char* p = text; *p != '\0'; ++p)
    if (!runtime::is_number_blank(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

int main() {
  std::int16_t blob_count = 0;
  std::int16_t bandwidth = 0;
  runtime::FarTable<Blob> blobs;

  RunParameters answers = {};

  runtime::console_write("Attempt at a Lava Lamp Simulation\n");
  runtime::console_write("How many points? ");
  runtime::console_read_int(&blob_count);
  note_answer(&answers.blob_count, blob_count);
  // Text left after the points is what the next read takes, without waiting for the user.
  answers.bandwidth_unasked =
      answers.blob_count.read && !is_blank_text(runtime::console_rest_of_line());
  runtime::console_write("Bandwidth? ");
  runtime::console_read_int(&bandwidth);
  note_answer(&answers.bandwidth, bandwidth);

  // A count outside the table's 16-bit size, a zero divisor, a number never typed or one the
  // 16 bits could not hold would overflow the table, divide by zero or run with a number the
  // user did not type: refuse them before anything is switched, on a line of their own.
  char reason[200];
  if (refuse_parameters(answers, reason, sizeof reason)) {
    char refusal[220];
    std::snprintf(refusal, sizeof refusal, "lavalamp: %s\n", reason);
    runtime::console_start_line();
    runtime::console_write_error(refusal);
    return 1;
  }

  // The size in 16-bit arithmetic, as the original computed it.
  const auto table_size =
      static_cast<std::uint16_t>(static_cast<std::uint16_t>(blob_count) * sizeof(Blob));
  blobs = runtime::table_at<Blob>(runtime::allocate_block(table_size));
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
