#include "host/browser/page_bridge.h"

#include <emscripten.h>

#include <algorithm>

// The bodies below are JavaScript, run in the module's scope; `Module.page` is the object the
// page gave the module when it created it. Numbers of 64 bits pass as doubles.

// clang-format off
EM_JS(double, lamp_now_ms, (), {
  return performance.now();
});

EM_ASYNC_JS(void, lamp_sleep, (double ms), {
  await Module.page.sleep(ms);
});

EM_ASYNC_JS(void, lamp_yield_to_frame, (), {
  await Module.page.yieldToFrame();
});

EM_JS(double, lamp_turn_due_ms, (), {
  return Module.page.turnDue();
});

EM_JS(void, lamp_write, (int handle, const char* bytes, int size), {
  Module.page.write(handle, HEAPU8.slice(bytes, bytes + size));
});

EM_ASYNC_JS(int, lamp_read_line, (char* buffer, int size), {
  const line = await Module.page.readLine(size);
  HEAPU8.set(line, buffer);
  return line.length;
});

EM_JS(void, lamp_enter_graphics, (double calendar_second, const char* points, int points_size,
                                  const char* bandwidth, int bandwidth_size), {
  Module.page.enterGraphics(calendar_second, UTF8ToString(points, points_size),
                            UTF8ToString(bandwidth, bandwidth_size));
});

EM_JS(void, lamp_present, (const void* pixels, double frame_number, int begin_row, int end_row), {
  Module.page.present(HEAPU8.subarray(pixels + begin_row * 320 * 4, pixels + end_row * 320 * 4),
                      frame_number, begin_row, end_row);
});

EM_JS(void, lamp_leave_graphics, (int clear), {
  Module.page.leaveGraphics(clear != 0);
});

EM_JS(void, lamp_show_progress, (const char* text, int size), {
  Module.page.showProgress(UTF8ToString(text, size));
});

EM_JS(int, lamp_take_key, (char* code, int code_size, char* key, int key_size), {
  const event = Module.page.takeKey();
  if (!event) return 0;
  stringToUTF8(event.code, code, code_size);
  stringToUTF8(event.key, key, key_size);
  return 1 | (event.ctrl ? 2 : 0) | (event.alt ? 4 : 0);
});

EM_JS(void, lamp_ended, (int exit_status), {
  Module.page.ended(exit_status);
});
// clang-format on

namespace host::page {

double now_ms() {
  return lamp_now_ms();
}

void sleep(double ms) {
  lamp_sleep(std::max(0.0, ms));
}

void yield_to_frame() {
  lamp_yield_to_frame();
}

double turn_due_ms() {
  return lamp_turn_due_ms();
}

void write(int handle, const char* bytes, std::size_t size) {
  lamp_write(handle, bytes, static_cast<int>(size));
}

std::size_t read_line(char* buffer, std::size_t size) {
  return static_cast<std::size_t>(lamp_read_line(buffer, static_cast<int>(size)));
}

void enter_graphics(std::int64_t calendar_second, std::string_view points,
                    std::string_view bandwidth) {
  lamp_enter_graphics(static_cast<double>(calendar_second), points.data(),
                      static_cast<int>(points.size()), bandwidth.data(),
                      static_cast<int>(bandwidth.size()));
}

void present(const std::uint32_t* rgba_pixels, std::int64_t frame_number, int begin_row,
             int end_row) {
  lamp_present(rgba_pixels, static_cast<double>(frame_number), begin_row, end_row);
}

void leave_graphics(bool clear) {
  lamp_leave_graphics(clear ? 1 : 0);
}

void show_progress(std::string_view progress) {
  lamp_show_progress(progress.data(), static_cast<int>(progress.size()));
}

bool take_key(DomKey& key) {
  const int taken = lamp_take_key(key.code, sizeof key.code, key.key, sizeof key.key);
  key.ctrl = (taken & 2) != 0;
  key.alt = (taken & 4) != 0;
  return (taken & 1) != 0;
}

void ended(int exit_status) {
  lamp_ended(exit_status);
}

}  // namespace host::page
