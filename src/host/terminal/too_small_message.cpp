#include "host/terminal/too_small_message.h"

#include <algorithm>
#include <cstddef>

#include "host/terminal/cell_renderer.h"

namespace host {
namespace {

// The message wrapped at the width, a unit never split; empty when a unit is wider.
std::vector<std::string> wrapped(const std::vector<std::string>& units, std::size_t width) {
  std::vector<std::string> lines;
  for (const std::string& unit : units) {
    if (unit.size() > width) return {};
    if (!lines.empty() && lines.back().size() + 1 + unit.size() <= width) {
      lines.back() += ' ' + unit;
    } else {
      lines.push_back(unit);
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> too_small_message(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  const std::string needs =
      std::to_string(min_terminal_columns) + " x " + std::to_string(min_terminal_rows);
  // From the whole sentence to two words; the size it needs stays in one piece.
  const std::vector<std::vector<std::string>> messages = {
      {"Terminal", "too", "small", "for", "the", "picture", "(needs", needs + ")"},
      {"Too", "small:", "needs", needs},
      {"Too", "small"},
  };
  const auto width = static_cast<std::size_t>(columns);
  for (const auto& units : messages) {
    std::vector<std::string> lines = wrapped(units, width);
    if (!lines.empty() && lines.size() <= static_cast<std::size_t>(rows)) return lines;
  }
  // Not even that: as much of it as the first line holds.
  std::string line = "Too small";
  line.resize(std::min(line.size(), width));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return {line};
}

}  // namespace host
