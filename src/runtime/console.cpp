#include "runtime/console.h"

#include <cstring>

#include "hw/dos.h"
#include "runtime/number_notation.h"
#include "runtime/program_state.h"

namespace runtime {
namespace {

// A line break as the platform's text files and console take it: CR LF on DOS.
#if defined(LAVALAMP_DOS)
constexpr const char* host_line_break = "\r\n";
#else
constexpr const char* host_line_break = "\n";
#endif
constexpr int end_of_input = end_of_text;
constexpr char ctrl_z = 0x1A;  // the DOS end-of-file mark

struct OutputStream {
  char buffer[512];
  int used = 0;
  bool failed = false;
  int is_terminal = -1;  // unknown until the first write
  // Whether what the screen last shows, this stream's text or an answer echoed by the console,
  // ended a line. A program starts where the command that started it ended its line.
  bool at_line_start = true;
};

struct InputStream {
  char buffer[128];  // DOS hands over one console line of up to 127 characters and its break
  int length = 0;
  int position = 0;
  bool at_end = false;
  bool failed = false;
  int is_console = -1;  // unknown until the first read
};

// What the last console_read_int met, for a caller that wants to say what was typed.
struct LastRead {
  TypedNumber number = {.text = {}, .length = 0, .fits = true};  // no number: none too large
  char rest_of_line[rest_of_line_size + 1] = {};
};

PROGRAM_STATE OutputStream output;
PROGRAM_STATE InputStream input;
PROGRAM_STATE LastRead last_read;

void put_output_char(char c) {
  if (output.used == sizeof output.buffer) console_flush();
  output.buffer[output.used++] = c;
  output.at_line_start = c == '\n';
}

// The next character of standard input, end_of_input at its end. CR is dropped; Ctrl-Z ends it.
int next_char() {
  for (;;) {
    if (input.at_end) return end_of_input;
    if (input.position == input.length) {
      input.length =
          static_cast<int>(dos::read_handle(dos::stdin_handle, input.buffer, sizeof input.buffer));
      input.position = 0;
      if (input.length == 0) {
        input.at_end = true;
        continue;
      }
      // At the console DOS has echoed the line, and its Enter ended the line on the screen.
      if (input.is_console < 0) input.is_console = dos::is_character_device(dos::stdin_handle);
      if (input.is_console) output.at_line_start = input.buffer[input.length - 1] == '\n';
    }
    const char c = input.buffer[input.position++];
    if (c == '\r') continue;
    if (c == ctrl_z) {
      input.at_end = true;
      continue;
    }
    return static_cast<unsigned char>(c);
  }
}

// Puts back the character just taken; it is still in the buffer.
void unread_char(int c) {
  if (c != end_of_input) --input.position;
}

// What is left of the line being read, without taking it: the characters up to its line break,
// as far as DOS has delivered them.
void note_rest_of_line() {
  int kept = 0;
  for (int i = input.position; !input.at_end && i < input.length; ++i) {
    const char c = input.buffer[i];
    if (c == '\n' || c == ctrl_z) break;
    if (c == '\r') continue;
    if (kept == rest_of_line_size) {
      std::memcpy(last_read.rest_of_line + rest_of_line_size - 3, "...", 3);
      break;
    }
    last_read.rest_of_line[kept++] = c;
  }
  last_read.rest_of_line[kept] = '\0';
}

// Standard input as the number reader takes it.
struct InputCharacters {
  int next() { return next_char(); }
  void unread(int c) { unread_char(c); }
};

}  // namespace

void console_write(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      for (const char* b = host_line_break; *b != '\0'; ++b) put_output_char(*b);
    } else {
      put_output_char(*p);
    }
  }
  if (output.is_terminal < 0) output.is_terminal = dos::is_character_device(dos::stdout_handle);
  if (output.is_terminal) console_flush();
}

void console_write_error(const char* text) {
  // Unbuffered: each line goes out as it stands, with the platform's line break.
  while (*text != '\0') {
    const char* end = std::strchr(text, '\n');
    const std::size_t length = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
    dos::write_handle(dos::stderr_handle, text, length);
    if (!end) break;
    dos::write_handle(dos::stderr_handle, host_line_break, std::strlen(host_line_break));
    text = end + 1;
  }
}

bool console_flush() {
  if (output.used > 0) {
    const auto size = static_cast<std::size_t>(output.used);
    if (dos::write_handle(dos::stdout_handle, output.buffer, size) != size) output.failed = true;
    output.used = 0;
  }
  return !output.failed;
}

void console_read_int(std::int16_t* target) {
  last_read = LastRead{};
  if (input.failed) return;
  console_flush();

  InputCharacters characters;
  if (!read_number(characters, target, &last_read.number)) input.failed = true;
  note_rest_of_line();
}

bool console_input_failed() {
  return input.failed;
}

const char* console_number_text() {
  return last_read.number.text;
}

bool console_number_overflowed() {
  return !last_read.number.fits;
}

const char* console_rest_of_line() {
  return last_read.rest_of_line;
}

void console_start_line() {
  if (!output.at_line_start) console_write("\n");
  console_flush();
}

void console_reset() {
  output = OutputStream{};
  input = InputStream{};
  last_read = LastRead{};
}

}  // namespace runtime
