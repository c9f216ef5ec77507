#include "image/gif_frames.h"

#include <algorithm>

#include "pc/dac_colour.h"

namespace image {
namespace {

constexpr std::size_t colour_keys = std::size_t{1} << 18;  // three 6-bit guns

GifColour widened(const pc::Rgb6& colour) {
  const pc::Rgb8 wide = pc::widen(colour);
  return {wide.red, wide.green, wide.blue};
}

// The entries a GIF table needs for this many colours: a power of two, at least 2.
std::size_t table_size_for(std::size_t colours) {
  std::size_t size = 2;
  while (size < colours) size *= 2;
  return size;
}

}  // namespace

GifFramePlanner::GifFramePlanner(const IndexedImage& picture,
                                 const std::vector<pc::Palette>& palettes)
    : picture_(picture), palettes_(palettes), local_entry_(colour_keys, -1) {
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = picture.pixels.data() + std::size_t{1} * y * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      Box& box = index_boxes_[row[x]];
      if (box.empty()) {
        box = {x, y, x, y};
      } else {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = y;
      }
    }
  }

  // Numbers every colour the picture shows under the first `frames` palettes, in the order they
  // first appear, up to 256 of them; gives how many.
  const auto number_colours = [&](std::size_t frames) {
    global_entry_.assign(colour_keys, -1);
    global_colours_.clear();
    int colours = 0;
    for (std::size_t f = 0; f < frames && colours < 256; ++f) {
      for (int i = 0; i < 256 && colours < 256; ++i) {
        if (index_boxes_[i].empty()) continue;
        std::int16_t& entry = global_entry_[colour_key(palettes[f][i])];
        if (entry < 0) {
          entry = static_cast<std::int16_t>(colours++);
          global_colours_.push_back(widened(palettes[f][i]));
        }
      }
    }
    return colours;
  };

  // Every colour of every frame, and a transparent slot after them, when they fit in one table.
  int colours = number_colours(palettes.size());
  if (colours < 256) {
    global_transparent_ = colours;
    global_colours_.resize(table_size_for(static_cast<std::size_t>(colours) + 1));
    return;
  }
  // Too many for one table: the global one holds the first frame's colours, and later frames
  // bring tables of their own.
  colours = number_colours(1);
  global_colours_.resize(table_size_for(static_cast<std::size_t>(colours)));
}

void GifFramePlanner::plan(std::size_t f, GifFrame& frame) {
  plan_over(f, f == 0 ? nullptr : &palettes_[f - 1], frame);
}

void GifFramePlanner::plan_again(std::size_t f, GifFrame& frame) {
  plan_over(f, &palettes_[f], frame);
}

void GifFramePlanner::plan_over(std::size_t f, const pc::Palette* before, GifFrame& frame) {
  const pc::Palette& palette = palettes_[f];
  bool changed[256] = {};
  Box box;
  if (!before) {
    for (int i = 0; i < 256; ++i) changed[i] = !index_boxes_[i].empty();
    box = {0, 0, picture_.width - 1, picture_.height - 1};
  } else {
    for (int i = 0; i < 256; ++i) {
      const Box& where = index_boxes_[i];
      if (where.empty() || colour_key(palette[i]) == colour_key((*before)[i])) continue;
      changed[i] = true;
      if (box.empty()) {
        box = where;
      } else {
        box = {std::min(box.left, where.left), std::min(box.top, where.top),
               std::max(box.right, where.right), std::max(box.bottom, where.bottom)};
      }
    }
  }
  const bool nothing_changed = box.empty();
  if (nothing_changed) box = {0, 0, 0, 0};  // a GIF frame holds at least one pixel

  // The indices that keep their colour and may show within the box.
  bool unchanged_within[256] = {};
  bool needs_transparent = false;
  for (int i = 0; i < 256 && before; ++i) {
    const Box& where = index_boxes_[i];
    unchanged_within[i] = !changed[i] && !where.empty() && where.left <= box.right &&
                          box.left <= where.right && where.top <= box.bottom &&
                          box.top <= where.bottom;
    needs_transparent = needs_transparent || unchanged_within[i];
  }

  // The frame's own table: the colours that change, numbered in the order of their indices,
  // then the transparent slot, then as many colours that stay as fit without a larger table.
  frame.local_colours.clear();
  std::vector<std::uint32_t>& numbered = numbered_keys_;
  numbered.clear();
  const auto number = [&](const pc::Rgb6& colour) {
    const std::uint32_t key = colour_key(colour);
    if (local_entry_[key] >= 0) return;
    local_entry_[key] = static_cast<std::int16_t>(frame.local_colours.size());
    frame.local_colours.push_back(widened(colour));
    numbered.push_back(key);
  };
  bool all_in_global = !needs_transparent || global_transparent_ >= 0;
  for (int i = 0; i < 256; ++i) {
    if (!changed[i]) continue;
    all_in_global = all_in_global && global_entry_[colour_key(palette[i])] >= 0;
    number(palette[i]);
  }
  const std::size_t local_colours = frame.local_colours.size();
  const std::size_t local_size = table_size_for(local_colours + (needs_transparent ? 1 : 0));
  frame.uses_global_table = all_in_global && local_size >= global_colours_.size();
  const int transparent =
      frame.uses_global_table ? global_transparent_ : static_cast<int>(local_colours);
  frame.transparent = needs_transparent ? transparent : -1;
  if (!frame.uses_global_table) {
    if (needs_transparent) frame.local_colours.emplace_back();
    for (int i = 0; i < 256 && frame.local_colours.size() < local_size; ++i) {
      if (unchanged_within[i]) number(palette[i]);
    }
  }

  // Each index's entry, and for an index that keeps its colour a second one alike: its colour
  // drawn again, where the table holds it.
  std::uint8_t entry_of[256];
  std::uint8_t alike_of[256];
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t key = colour_key(palette[i]);
    const int own = frame.uses_global_table ? global_entry_[key] : local_entry_[key];
    if (changed[i]) {
      entry_of[i] = alike_of[i] = static_cast<std::uint8_t>(own);
    } else {
      entry_of[i] = static_cast<std::uint8_t>(std::max(transparent, 0));
      alike_of[i] = own >= 0 ? static_cast<std::uint8_t>(own) : entry_of[i];
    }
  }
  for (const std::uint32_t key : numbered) local_entry_[key] = -1;
  std::size_t table_size = global_colours_.size();
  if (!frame.uses_global_table) {
    table_size = local_size;
    frame.local_colours.resize(local_size);
  } else {
    frame.local_colours.clear();
  }

  frame.left = box.left;
  frame.top = box.top;
  frame.width = box.right - box.left + 1;
  frame.height = box.bottom - box.top + 1;
  const std::size_t pixels = std::size_t{1} * frame.width * frame.height;
  frame.pixels.resize(pixels);
  frame.alike.resize(pixels);
  std::uint8_t* entries = frame.pixels.data();
  std::uint8_t* alike = frame.alike.data();
  for (int y = box.top; y <= box.bottom; ++y) {
    const std::uint8_t* row =
        picture_.pixels.data() + std::size_t{1} * y * picture_.width + box.left;
    for (int x = 0; x < frame.width; ++x) {
      *entries++ = entry_of[row[x]];
      *alike++ = alike_of[row[x]];
    }
  }
  frame.code_bits = 2;
  while ((std::size_t{1} << frame.code_bits) < table_size) ++frame.code_bits;
}

}  // namespace image
