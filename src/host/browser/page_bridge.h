// The page's side of the browser build: every call from C++ into the page's JavaScript
// (web/lamp.js, the object it hands the module as `page`). Nothing else in the build names the
// page. The calls that wait (sleep, read_line) hand the thread back to the page until it answers:
// the program's whole stack is put aside by Asyncify and taken up again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace host::page {

// The page's monotonic clock, in milliseconds with a fraction (performance.now()).
double now_ms();
// Gives the thread to the page for this many milliseconds; 0 for one turn of its event loop.
void sleep(double ms);
// Gives the thread to the page until it has drawn its next frame, for a program that waits for
// nothing, and when (now_ms) such a program should give it the following turn: shortly before
// the frame after, so that the page keeps the display's rate and the program has the rest.
void yield_to_frame();
double turn_due_ms();

// Console text from DOS handle 1 or 2, as bytes.
void write(int handle, const char* bytes, std::size_t size);
// Waits for a line the user typed (or the link types), with its line break; at most `size`
// bytes of it, the rest left for the next read.
std::size_t read_line(char* buffer, std::size_t size);

// The display: into mode 13h, a frame of 320 x 200 RGBA pixels, back to text mode (cleared when
// `clear` is set), a line of progress for the page's status. Mode 13h comes with the calendar
// second the program read and its two answers as they were typed, for the link to this lamp.
void enter_graphics(std::int64_t calendar_second, std::string_view points,
                    std::string_view bandwidth);
// A frame gives the rows [begin_row, end_row) that changed since the last one; only those are
// handed over.
void present(const std::uint32_t* rgba_pixels, std::int64_t frame_number, int begin_row,
             int end_row);
void leave_graphics(bool clear);
void show_progress(std::string_view progress);

// The next key the user pressed on the page, as the DOM names it (KeyboardEvent.code and .key,
// with Ctrl and Alt); false when none waits. Strings longer than the buffers are cut.
struct DomKey {
  char code[32] = {};
  char key[32] = {};
  bool ctrl = false;
  bool alt = false;
};
bool take_key(DomKey& key);

// The run is over, with this exit status.
void ended(int exit_status);

}  // namespace host::page
