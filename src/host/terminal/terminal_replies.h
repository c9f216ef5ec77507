// What a terminal answers to the questions asked of it at the start of the graphics screen, read
// out of the bytes it sends back. The answers come among whatever keys are typed meanwhile; the
// reader takes the answers out and keeps the keys.
//
// The questions (terminal_query.h) end with DA1, "ESC [ c", which every terminal answers and
// answers last, in order: once its reply is in, nothing more is coming.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

struct TerminalReplies {
  bool complete = false;          // the DA1 reply came
  std::vector<int> attributes;    // DA1's, after "ESC [ ?"
  bool sixel = false;             // DA1 attribute 4
  bool kitty_graphics = false;    // the graphics query answered OK
  bool palette_answered = false;  // "OSC 4 ; n ; ?" answered: the palette can be set
  int text_area_width_px = 0;     // "CSI 4 ; height ; width t"
  int text_area_height_px = 0;
  int cell_width_px = 0;  // "CSI 6 ; height ; width t"
  int cell_height_px = 0;
  int sixel_max_width_px = 0;  // XTSMGRAPHICS: "CSI ? 2 ; 0 ; width ; height S"
  int sixel_max_height_px = 0;
  int colour_registers = 0;  // XTSMGRAPHICS: "CSI ? 1 ; 0 ; registers S"
  // The cell's size in pixels: as reported, else the text area's over the cells; 0 x 0 for none.
  void cell_size(int columns, int rows, int& width_px, int& height_px) const;
};

class ReplyReader {
 public:
  // Takes in the next bytes read from the terminal.
  void feed(std::string_view bytes);
  const TerminalReplies& replies() const { return replies_; }
  // The bytes that were not answers (keys typed meanwhile), taken out, with whatever stands
  // unfinished: called when no more answers are awaited.
  std::string take_keys();

 private:
  // Reads one answer at the start of pending_ from `at`: its length, 0 when these bytes are no
  // answer, -1 when they could still become one.
  long answer_at(std::size_t at);

  TerminalReplies replies_;
  std::string pending_;  // bytes not yet known to be an answer or a key
  std::string keys_;
};

// The numbers of a sequence's parameters, "62;1;4" as {62, 1, 4}; an empty one is 0.
std::vector<int> parameter_numbers(std::string_view text);

}  // namespace host
