#include "terminal_expectations.h"

#include <gtest/gtest.h>

namespace reliability {

using namespace std::chrono_literals;

CellExtent drawn_picture(std::string_view output) {
  const std::size_t at = output.rfind(sixel_image_start);
  if (at == std::string_view::npos) return drawn_cells(output);
  int width = 0, height = 0;
  std::size_t i = at + sixel_image_start.size();
  for (; i < output.size() && output[i] >= '0' && output[i] <= '9'; ++i)
    width = width * 10 + (output[i] - '0');
  if (i < output.size() && output[i] == ';') ++i;
  for (; i < output.size() && output[i] >= '0' && output[i] <= '9'; ++i)
    height = height * 10 + (output[i] - '0');
  return CellExtent{width * height, 1, height, 1, width};
}

void start_picture(TerminalChild& child, const char* points, const char* bandwidth) {
  ASSERT_TRUE(child.wait_for("How many points? ", 20s)) << transcript(child);
  child.type(std::string(points) + "\n" + bandwidth + "\n");
  ASSERT_TRUE(child.wait_for(enter_alternate_screen, 20s)) << transcript(child);
}

void expect_terminal_given_back(const TerminalChild& child) {
  EXPECT_TRUE(modes_equal(child.modes(), child.modes_at_start())) << "termios not restored";
  const std::string& screen = child.screen();
  const std::size_t entered = screen.rfind(enter_alternate_screen);
  if (entered == std::string::npos) return;
  const std::string_view after = std::string_view(screen).substr(entered);
  EXPECT_NE(after.find(show_cursor), std::string_view::npos) << "cursor left hidden";
  EXPECT_NE(after.find(wrap_on), std::string_view::npos) << "wrap left off";
  EXPECT_NE(after.find(reset_colours), std::string_view::npos) << "colours left set";
  EXPECT_NE(after.find(leave_alternate_screen), std::string_view::npos)
      << "alternate screen not left";
  // A palette set (the query "ESC ] 4 ; 1 ; ?" sets nothing) is put back after its last change.
  std::size_t last_set = std::string_view::npos;
  for (std::size_t at = after.find(set_palette); at != std::string_view::npos;
       at = after.find(set_palette, at + 1)) {
    if (after.substr(at + set_palette.size(), 3) != "1;?") last_set = at;
  }
  if (last_set != std::string_view::npos) {
    const std::size_t restored = after.rfind(restore_palette);
    EXPECT_TRUE(restored != std::string_view::npos && restored > last_set)
        << "the terminal's palette not put back";
  }
  // An image sent or written into (kitty's a=T, a=f) is deleted after the last of those.
  std::size_t last_kitty_image = std::string_view::npos;
  for (std::size_t at = after.find(kitty_command); at != std::string_view::npos;
       at = after.find(kitty_command, at + 1)) {
    const std::string_view command = after.substr(at + kitty_command.size(), 4);
    if (command.starts_with("a=T") || command.starts_with("a=f")) last_kitty_image = at;
  }
  if (last_kitty_image != std::string_view::npos) {
    const std::size_t deleted = after.rfind(kitty_delete);
    EXPECT_TRUE(deleted != std::string_view::npos && deleted > last_kitty_image)
        << "the kitty image not deleted";
  }
  // An image some terminals keep over a change of screen is cleared before the screen is left.
  const std::size_t last_image = after.rfind("\x1bP");
  if (last_image != std::string_view::npos) {
    const std::size_t cleared = after.find(clear_screen, last_image);
    EXPECT_TRUE(cleared != std::string_view::npos && cleared < after.rfind(leave_alternate_screen))
        << "a sixel image left behind the prompt";
  }
  const std::size_t pushed = screen.rfind(push_title);
  const std::size_t popped = screen.rfind(pop_title);
  EXPECT_TRUE(pushed == std::string::npos || (popped != std::string::npos && popped > pushed &&
                                              screen.find(set_title, popped) == std::string::npos))
      << "the terminal's title not put back";
}

bool modes_are_raw(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

std::string_view after_last(const TerminalChild& child, std::string_view marker) {
  const std::size_t at = child.screen().rfind(marker);
  return at == std::string::npos ? std::string_view() : std::string_view(child.screen()).substr(at);
}

void end_with_a_key(TerminalChild& child) {
  child.type("q");
  const auto ending = child.wait_exit(20s);
  ASSERT_TRUE(ending) << transcript(child);
  EXPECT_TRUE(ending->exited && ending->status == 0) << describe(*ending) << transcript(child);
  expect_terminal_given_back(child);
}

}  // namespace reliability
