#include "host/browser/page_front_end.h"

#include <array>

#include "host/browser/page_bridge.h"
#include "host/browser/page_keys.h"
#include "pc/dac_colour.h"

namespace host {

void frame_to_rgba(const pc::Frame& frame, std::vector<std::uint32_t>& rgba) {
  rgba.resize(pc::screen_bytes);
  // Little-endian words: red in the lowest byte, as ImageData holds it.
  std::array<std::uint32_t, 256> colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const pc::Rgb6 c = frame.palette[i];
    colours[i] = 0xFF000000u | std::uint32_t{pc::widen_6_to_8(c.blue)} << 16 |
                 std::uint32_t{pc::widen_6_to_8(c.green)} << 8 | pc::widen_6_to_8(c.red);
  }
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = colours[frame.pixels[i]];
}

void PageFrontEnd::enter_graphics() {
  page::enter_graphics(machine_.calendar_second_read().value_or(-1));
}

void PageFrontEnd::leave_graphics(Handover why) {
  page::leave_graphics(why == Handover::text_mode);
}

void PageFrontEnd::present(const pc::Frame& frame) {
  // Half the rotation's quarters move palette entries the field does not show: a frame that
  // looks as the last one did is not handed on, so that the page draws only what changed.
  frame_to_rgba(frame, next_rgba_);
  const bool paced = frame.number >= 0;
  if (paced == last_paced_ && next_rgba_ == rgba_) return;
  rgba_.swap(next_rgba_);
  last_paced_ = paced;
  page::present(rgba_.data(), frame.number);
}

void PageFrontEnd::take_keys(const KeySink& keys) {
  page::DomKey key;
  while (page::take_key(key)) {
    if (const auto stroke = keystroke_for({key.code, key.key, key.ctrl, key.alt})) keys(*stroke);
  }
}

void PageFrontEnd::show_title(std::string_view progress) {
  page::show_progress(progress);
}

}  // namespace host
