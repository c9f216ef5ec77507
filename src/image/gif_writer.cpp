#include "image/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/dac_colour.h"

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

ColourMap widened_colour_map(const pc::Palette& palette) {
  GifColorType colours[256];
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i] = {pc::widen_6_to_8(palette[i].red), pc::widen_6_to_8(palette[i].green),
                  pc::widen_6_to_8(palette[i].blue)};
  }
  return ColourMap(GifMakeMapObject(256, colours));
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

bool put_delay(GifFileType* gif, int delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // every frame covers the whole picture
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType bytes[4];
  const std::size_t size = EGifGCBToExtension(&control, bytes);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), bytes) == GIF_OK;
}

bool encode(GifFileType* gif, const PaletteAnimation& animation, const FrameWritten& frame_written,
            std::string& error) {
  const IndexedImage& picture = animation.picture;
  const ColourMap first = widened_colour_map(animation.palettes.front());
  if (!first) {
    error = "out of memory";
    return false;
  }
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, first.get()) != GIF_OK ||
      !put_loop_forever(gif)) {
    return false;
  }
  // giflib masks the pixels it is given in place; with 8 bits a pixel that leaves them as they
  // are, so one copy serves every frame.
  std::vector<GifPixelType> pixels(picture.pixels.begin(), picture.pixels.end());
  for (std::size_t f = 0; f < animation.palettes.size(); ++f) {
    const ColourMap colours = widened_colour_map(animation.palettes[f]);
    if (!colours) {
      error = "out of memory";
      return false;
    }
    if (!put_delay(gif, animation.delays[f]) ||
        EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, colours.get()) !=
            GIF_OK ||
        EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())) != GIF_OK) {
      return false;
    }
    if (frame_written) frame_written(static_cast<int>(f + 1));
  }
  return true;
}

}  // namespace

bool write_animated_gif(const PaletteAnimation& animation, const std::string& path,
                        const FrameWritten& frame_written, std::string& error) {
  if (animation.palettes.empty() || animation.delays.size() != animation.palettes.size()) {
    error = "an animation needs at least one frame, and a delay for each";
    return false;
  }
  // Opened here rather than by giflib, which would make the file readable by its owner alone.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int status = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &status);
  if (!gif) {
    ::close(fd);
    std::remove(path.c_str());
    error = gif_error_text(status);
    return false;
  }
  error.clear();
  bool ok = encode(gif, animation, frame_written, error);
  if (!ok && error.empty()) error = gif_error_text(gif->Error);
  if (EGifCloseFile(gif, &status) != GIF_OK && ok) {  // closes fd
    error = gif_error_text(status);
    ok = false;
  }
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace image
