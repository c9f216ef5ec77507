#include "image/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

#include "image/descriptor_writer.h"
#include "image/gif_frames.h"
#include "image/lzw_encoder.h"

namespace image {
namespace {

std::string gif_error_text(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "giflib error " + std::to_string(code);
}

struct ColourMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, ColourMapDeleter>;

ColourMap colour_map(const GifColourTable& table) {
  std::vector<GifColorType> colours;
  colours.reserve(table.size());
  for (const GifColour& c : table) colours.push_back({c.red, c.green, c.blue});
  return ColourMap(GifMakeMapObject(static_cast<int>(colours.size()), colours.data()));
}

int put_bytes(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* writer = static_cast<DescriptorWriter*>(gif->UserData);
  return writer->write(bytes, static_cast<std::size_t>(size)) ? size : 0;
}

// The application extension that makes browsers and viewers loop the animation: NETSCAPE2.0,
// sub-block 1, loop count 0 (forever).
bool put_loop_forever(GifFileType* gif) {
  static constexpr char application[] = "NETSCAPE2.0";
  static constexpr GifByteType loop[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Every frame is left standing for the next to be drawn over.
bool put_frame_control(GifFileType* gif, int delay, int transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = transparent < 0 ? NO_TRANSPARENT_COLOR : transparent;
  GifByteType bytes[4];
  const std::size_t size = EGifGCBToExtension(&control, bytes);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), bytes) == GIF_OK;
}

// The compressed pixels in sub-blocks of at most 255 bytes, then the empty block that ends them.
// giflib wrote the minimum code size, the table's bits, with the image descriptor.
bool put_code_stream(GifFileType* gif, int code_bits, const std::vector<std::uint8_t>& stream) {
  GifByteType block[256];
  for (std::size_t at = 0; at < stream.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, stream.size() - at);
    block[0] = static_cast<GifByteType>(size);
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), size, block + 1);
    const int put = at == 0 ? EGifPutCode(gif, code_bits, block) : EGifPutCodeNext(gif, block);
    if (put != GIF_OK) return false;
  }
  return EGifPutCodeNext(gif, nullptr) == GIF_OK;
}

// The longest a GIF frame can stand: its delay is 16 bits of hundredths, 655.35 s.
constexpr int longest_gif_delay = 65535;

// A delay split into as few parts as fit in a GIF frame each, as even as whole hundredths allow.
std::vector<int> delay_parts(int delay) {
  const int parts = std::max(1, delay / longest_gif_delay + (delay % longest_gif_delay != 0));
  std::vector<int> split;
  for (int p = 0; p < parts; ++p) split.push_back(delay / parts + (p < delay % parts ? 1 : 0));
  return split;
}

class FrameEncoder {
 public:
  explicit FrameEncoder(GifFileType* gif) : gif_(gif) {}

  Result<> put(const GifFrame& frame, int delay) {
    ColourMap local;
    if (!frame.uses_global_table) {
      local = colour_map(frame.local_colours);
      if (!local) return Failure{"out of memory"};
    }
    // The shorter of the two ways of clearing the code table.
    stream_.clear();
    encoder_.encode(frame.pixels.data(), frame.alike.data(), frame.pixels.size(), frame.code_bits,
                    LzwEncoder::Clearing::when_strings_shorten, stream_);
    other_.clear();
    encoder_.encode(frame.pixels.data(), frame.alike.data(), frame.pixels.size(), frame.code_bits,
                    LzwEncoder::Clearing::when_full, other_);
    if (other_.size() < stream_.size()) stream_.swap(other_);
    // giflib drops the table of its last frame, without freeing it, when a frame comes with none.
    if (!local && gif_->Image.ColorMap) {
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    if (!put_frame_control(gif_, delay, frame.transparent) ||
        EGifPutImageDesc(gif_, frame.left, frame.top, frame.width, frame.height, false,
                         local.get()) != GIF_OK ||
        !put_code_stream(gif_, frame.code_bits, stream_)) {
      return Failure{gif_error_text(gif_->Error)};
    }
    return {};
  }

 private:
  GifFileType* gif_;
  LzwEncoder encoder_;
  std::vector<std::uint8_t> stream_;
  std::vector<std::uint8_t> other_;
};

Result<> encode(GifFileType* gif, const PaletteAnimation& animation,
                const FrameWritten& frame_written, const DescriptorWriter& writer) {
  const IndexedImage& picture = animation.picture;
  GifFramePlanner planner(picture, animation.palettes);
  const ColourMap global = colour_map(planner.global_colours());
  if (!global) return Failure{"out of memory"};
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, global.get()) != GIF_OK ||
      !put_loop_forever(gif)) {
    return Failure{gif_error_text(gif->Error)};
  }
  GifFrame frame;
  FrameEncoder encoder(gif);
  for (std::size_t f = 0; f < animation.palettes.size(); ++f) {
    // A frame longer than a GIF frame can stand is held by frames that change nothing, so that
    // the animation lasts as long as asked.
    const std::vector<int> parts = delay_parts(animation.delays[f]);
    for (std::size_t part = 0; part < parts.size(); ++part) {
      if (part == 0) {
        planner.plan(f, frame);
      } else {
        planner.plan_again(f, frame);
      }
      if (Result<> put = encoder.put(frame, parts[part]); !put) return put;
    }
    if (frame_written) frame_written(static_cast<int>(f + 1), writer.size());
  }
  return {};
}

}  // namespace

Result<> write_animated_gif(const PaletteAnimation& animation, int fd,
                            const FrameWritten& frame_written) {
  if (animation.palettes.empty() || animation.delays.size() != animation.palettes.size() ||
      std::ranges::any_of(animation.delays, [](int delay) { return delay < 0; })) {
    return Failure{"an animation needs at least one frame, and a delay of 0 or more for each"};
  }
  DescriptorWriter writer(fd);
  int status = 0;
  GifFileType* gif = EGifOpen(&writer, put_bytes, &status);
  if (!gif) return Failure{gif_error_text(status)};
  Result<> written = encode(gif, animation, frame_written, writer);
  if (EGifCloseFile(gif, &status) != GIF_OK && written) written = Failure{gif_error_text(status)};
  // A failed write fails giflib too, and the flush: the writer's reason (errno's) says more.
  if (!writer.flush()) written = Failure{writer.failure()};
  return written;
}

}  // namespace image
