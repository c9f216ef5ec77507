// The terminal front end: the dialogue in the terminal as it is, the graphics screen drawn into it
// in half-block cells, keys typed there going to the emulated keyboard. Each time the graphics
// screen is taken the terminal is asked what it can do (terminal_query.h), and the picture drawn
// the best way it has (terminal_graphics.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/front_end.h"
#include "host/terminal/cell_renderer.h"
#include "host/terminal/kitty_picture.h"
#include "host/terminal/sixel_picture.h"
#include "host/terminal/terminal_graphics.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_palette.h"
#include "host/terminal/terminal_session.h"

namespace host {

class TerminalFrontEnd final : public FrontEnd {
 public:
  // On the terminal of standard output, keys from the terminal they are typed into
  // (TerminalKeys); nullptr, with the reason in `why`, when standard output is none or a
  // terminal that cannot show the picture (TERM unset or dumb, no colours per terminfo). Throws
  // ResourceUnavailable when the system has no descriptor left for the terminal.
  static std::unique_ptr<TerminalFrontEnd> open(std::string& why);
  ~TerminalFrontEnd() override;

  bool enter_graphics() override;
  void leave_graphics(Handover why) override;
  void present(const pc::Frame& frame) override;
  pc::Nanos next_frame_due(pc::Nanos now) override;
  bool output_waits() const override { return session_.behind(); }
  void flush_output() override { session_.flush(); }
  void take_events(FrontEndEvents& events) override { keys_.read(events); }
  void show_title(std::string_view progress) override;

 private:
  TerminalFrontEnd();
  // Asks the terminal, and sets the renderer for the way it draws.
  void choose_graphics();
  // The cells' size in pixels: as the terminal answered, else from the window's size.
  void cell_pixels(int& width_px, int& height_px) const;
  // A sixel image of the frame, unless the terminal shows this one already.
  void present_sixel(const pc::Frame& frame, bool resized);
  // The frame as a kitty graphics image, placed anew after a resize.
  void present_kitty(const pc::Frame& frame, bool resized);

  TerminalKeys keys_;
  TerminalSession session_;
  CellRenderer renderer_;
  ColourDepth cell_depth_;           // the colours of cells drawn in the DAC's colours
  TerminalGraphicsSetting setting_;  // LAVALAMP_TERMINAL_GRAPHICS
  Multiplexer multiplexer_;
  TerminalGraphics graphics_ = TerminalGraphics::cells;
  TerminalPalette palette_;
  PaletteEntries entries_;
  TerminalReplies replies_;
  SixelLayout sixel_layout_;
  bool sixel_shown_ = false;  // the terminal shows the frame of these:
  std::uint64_t sixel_generation_ = 0;
  pc::Colours sixel_colours_{};
  KittyPicture kitty_;
  bool kitty_placed_ = false;  // the session knows how to remove the image
  int columns_ = 0;
  int rows_ = 0;
  CellShape shape_;
  std::string output_;
};

}  // namespace host
