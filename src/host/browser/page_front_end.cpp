#include "host/browser/page_front_end.h"

#include "host/browser/page_answers.h"
#include "host/browser/page_bridge.h"
#include "host/browser/page_frame.h"
#include "host/browser/page_keys.h"

namespace host {

bool PageFrontEnd::enter_graphics() {
  // Mode 13h comes only after both answers were taken.
  const TypedAnswers answers = typed_answers(console_.taken());
  page::enter_graphics(machine_.calendar_second_read().value_or(-1), answers.points,
                       answers.bandwidth);
  return true;
}

void PageFrontEnd::leave_graphics(Handover why) {
  page::leave_graphics(why == Handover::text_mode);
}

void PageFrontEnd::present(const pc::Frame& frame) {
  // Half the rotation's quarters move palette entries the field does not show: a frame that
  // looks as the last one did is not handed on, so that the page draws only what changed.
  // The page draws again only the rows that changed: while the field is painted, a few a frame.
  frame_to_rgba(frame, next_rgba_);
  const bool paced = frame.number >= 0;
  const RowSpan changed = changed_rows(rgba_, next_rgba_);
  if (paced == last_paced_ && changed.begin == changed.end) return;
  rgba_.swap(next_rgba_);
  last_paced_ = paced;
  page::present(rgba_.data(), frame.number, changed.begin, changed.end);
}

pc::Nanos PageFrontEnd::next_frame_due(pc::Nanos now) {
  if (last_paced_) return now;
  return now + static_cast<pc::Nanos>((page::turn_due_ms() - page::now_ms()) * 1e6);
}

void PageFrontEnd::take_events(FrontEndEvents& events) {
  page::DomKey key;
  while (page::take_key(key)) {
    if (const auto stroke = keystroke_for({key.code, key.key, key.ctrl, key.alt}))
      events.key(*stroke);
  }
}

void PageFrontEnd::show_title(std::string_view progress) {
  page::show_progress(progress);
}

}  // namespace host
