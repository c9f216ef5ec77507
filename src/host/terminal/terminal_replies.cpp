#include "host/terminal/terminal_replies.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

constexpr char escape = '\x1b';
// An OSC or APC answer longer than this is none: its bytes are keys.
constexpr std::size_t longest_string_answer = 1024;

bool is_parameter(char c) {
  return (c >= '0' && c <= '9') || c == ';';
}

}  // namespace

std::vector<int> parameter_numbers(std::string_view text) {
  std::vector<int> numbers;
  int value = 0;
  for (const char c : text) {
    if (c == ';') {
      numbers.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 1'000'000);
    }
  }
  numbers.push_back(value);
  return numbers;
}

long ReplyReader::answer_at(std::size_t at) {
  const std::string_view s = std::string_view(pending_).substr(at);
  if (s[0] != escape) return 0;
  if (s.size() < 2) return -1;
  if (s[1] == '[') {
    std::size_t i = 2;
    const bool private_marker = i < s.size() && s[i] == '?';
    if (private_marker) ++i;
    const std::size_t first = i;
    while (i < s.size() && is_parameter(s[i])) ++i;
    if (i == s.size()) return -1;
    const std::string_view parameters = s.substr(first, i - first);
    if (private_marker && s[i] == 'c') {
      replies_.complete = true;
      replies_.attributes = parameter_numbers(parameters);
      replies_.sixel = std::find(replies_.attributes.begin() + 1, replies_.attributes.end(), 4) !=
                       replies_.attributes.end();
      return static_cast<long>(i + 1);
    }
    if (private_marker && s[i] == 'S') {
      const std::vector<int> n = parameter_numbers(parameters);
      if (n.size() == 4 && n[0] == 2 && n[1] == 0) {
        replies_.sixel_max_width_px = n[2];
        replies_.sixel_max_height_px = n[3];
      } else if (n.size() == 3 && n[0] == 1 && n[1] == 0) {
        replies_.colour_registers = n[2];
      }
      return static_cast<long>(i + 1);
    }
    if (!private_marker && s[i] == 't' && !parameters.empty()) {
      const std::vector<int> n = parameter_numbers(parameters);
      if (n.size() == 3 && n[0] == 4) {
        replies_.text_area_height_px = n[1];
        replies_.text_area_width_px = n[2];
      } else if (n.size() == 3 && n[0] == 6) {
        replies_.cell_height_px = n[1];
        replies_.cell_width_px = n[2];
      }
      return static_cast<long>(i + 1);
    }
    return 0;
  }
  if (s[1] == ']' || s[1] == '_') {
    // A string ended by ST (ESC \) or, for OSC, BEL.
    std::size_t end = 2;
    std::size_t terminator = 0;
    for (; end < s.size(); ++end) {
      if (s[1] == ']' && s[end] == '\a') {
        terminator = 1;
        break;
      }
      if (s[end] == escape) {
        if (end + 1 == s.size()) return -1;
        if (s[end + 1] != '\\') return 0;
        terminator = 2;
        break;
      }
    }
    if (terminator == 0) return s.size() > longest_string_answer ? 0 : -1;
    const std::string_view body = s.substr(2, end - 2);
    if (s[1] == ']' && body.starts_with("4;")) replies_.palette_answered = true;
    if (s[1] == '_' && body.starts_with("G") && body.find(";OK") != std::string_view::npos)
      replies_.kitty_graphics = true;
    return static_cast<long>(end + terminator);
  }
  return 0;
}

void TerminalReplies::cell_size(int columns, int rows, int& width_px, int& height_px) const {
  width_px = height_px = 0;
  if (cell_width_px > 0 && cell_height_px > 0) {
    width_px = cell_width_px;
    height_px = cell_height_px;
  } else if (columns > 0 && rows > 0 && text_area_width_px >= columns &&
             text_area_height_px >= rows) {
    width_px = text_area_width_px / columns;
    height_px = text_area_height_px / rows;
  }
}

void ReplyReader::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t i = 0;
  while (i < pending_.size() && !replies_.complete) {
    const long length = answer_at(i);
    if (length < 0) break;  // may be an answer still on its way
    if (length == 0) {
      keys_.push_back(pending_[i++]);
    } else {
      i += static_cast<std::size_t>(length);
    }
  }
  // After the DA1 reply nothing more is an answer.
  if (replies_.complete) {
    keys_.append(pending_, i);
    i = pending_.size();
  }
  pending_.erase(0, i);
}

std::string ReplyReader::take_keys() {
  keys_.append(pending_);
  pending_.clear();
  return std::exchange(keys_, {});
}

}  // namespace host
