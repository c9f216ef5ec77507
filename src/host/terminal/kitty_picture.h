// The emulated screen as one kitty graphics image: the whole 320 x 200 picture sent once and
// placed over the largest 4:3 of whole cells the text area holds, centred, the terminal scaling
// it (c= and r=); then, at each change, only what changed, the cheapest way the terminal takes.
// In shared memory when it reads it (kitty on the same machine): the rectangle of pixels whose
// colour changed, written into the image in place (a=f on its root frame), about 80 bytes of
// output a picture whatever its size. Else in the command itself, compressed (o=z): the whole
// image again in its place, as kitty shows no change written into a frame with its pixels given
// that way.
//
// Every command asks for no answer (q=2): an answer would come back among the keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/cell_renderer.h"
#include "host/terminal/kitty_shared_memory.h"
#include "pc/frame.h"

namespace host {

enum class KittyTransport { compressed, shared_memory };

// The image's id on the terminal's alternate screen, which only this program draws on.
inline constexpr std::uint32_t kitty_image_id = 7473;

class KittyPicture {
 public:
  // Whether the terminal reads pixels in shared memory: a query (a=q) naming an object of one
  // pixel, answered before the DA1 reply that follows it; asked with `write`, read from
  // `input_fd`, keys typed meanwhile appended to `keys`. Shared memory if it answers OK, else
  // compressed.
  KittyTransport ask_transport(int input_fd, const std::function<void(std::string_view)>& write,
                               std::string& keys);
  void set_transport(KittyTransport transport) { transport_ = transport; }
  KittyTransport transport() const { return transport_; }

  // The terminal's size in cells and a cell's in pixels: the picture placed anew, whole, at the
  // next update.
  void resize(int columns, int rows, int cell_width_px, int cell_height_px);
  const CellLayout& layout() const { return layout_; }

  // The terminal's image is not known any more (the graphics screen was left): the next update
  // places it anew, and a shared-memory object the terminal has not read is unlinked.
  void forget();

  // Appends what brings the terminal's image to this frame: the whole image placed (after a
  // clear of the screen) the first time, else what changed; nothing when nothing changed, or the
  // terminal has not yet read the last shared-memory object (the picture is skipped, and its change
  // goes with the next one the terminal can take). True when it appended anything.
  bool update(const pc::Frame& frame, std::string& out);

  // What deletes the image and its data from the terminal, ending first a chunked transfer the
  // end of the graphics screen may have cut short.
  std::string removal() const;

  // The shared-memory objects (kitty_shared_memory.h), for a look at what is left.
  const KittySharedMemory& shared_memory() const { return shared_memory_; }

 private:
  // The pixels of `rect` from rgb_ as the command's payload: in shared memory (the object's name)
  // or compressed; false when the shared memory cannot be had now.
  bool payload(int x, int y, int width, int height, std::string& control, std::string& data);

  KittyTransport transport_ = KittyTransport::compressed;
  KittySharedMemory shared_memory_;
  CellLayout layout_;
  bool placed_ = false;             // the terminal shows the image at this layout
  std::vector<std::uint8_t> rgb_;   // this frame's pixels, 3 bytes each
  std::vector<std::uint8_t> sent_;  // what the terminal's image holds
  std::uint64_t sent_generation_ = ~std::uint64_t{0};
  pc::Colours sent_colours_{};
  std::string scratch_;
};

}  // namespace host
