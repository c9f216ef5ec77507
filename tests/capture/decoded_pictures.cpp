#include "decoded_pictures.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tool_run.h"

namespace testing_capture {
namespace {

bool decode_png(std::FILE* file, DecodedPng& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.bit_depth = png_get_bit_depth(png, info);
  out.colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i)
      out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  }
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < out.height; ++y)
    out.pixels.insert(out.pixels.end(), rows[y], rows[y] + row_bytes);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::vector<Rgb8> colours_of(const ColorMapObject* map) {
  std::vector<Rgb8> colours;
  if (!map) return colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  return colours;
}

// The loop count of a NETSCAPE2.0 application block and the data block after it.
int loop_count_in(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
        std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0 &&
        blocks[i + 1].Function == CONTINUE_EXT_FUNC_CODE && blocks[i + 1].ByteCount == 3 &&
        blocks[i + 1].Bytes[0] == 1) {
      return blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
    }
  }
  return -1;
}

}  // namespace

DecodedPng read_png(const std::string& path) {
  DecodedPng out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return out;
  out.read = decode_png(file, out);
  std::fclose(file);
  return out;
}

std::vector<int> png_row_filters(const std::string& path) {
  const std::string file = file_bytes(path);
  const auto number = [&](std::size_t at) {
    return std::uint32_t{static_cast<std::uint8_t>(file[at])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(file[at + 1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(file[at + 2])} << 8 |
           std::uint32_t{static_cast<std::uint8_t>(file[at + 3])};
  };
  std::uint32_t width = 0, height = 0;
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t size = number(at);
    const std::string type = file.substr(at + 4, 4);
    if (at + 12 + size > file.size()) return {};
    if (type == "IHDR" && size >= 10 && file[at + 16] == 8) {
      width = number(at + 8);
      height = number(at + 12);
    }
    if (type == "IDAT") compressed += file.substr(at + 8, size);
    at += 12 + size;
  }
  std::vector<unsigned char> rows((width + 1) * std::size_t{height});
  uLongf inflated = rows.size();
  if (width == 0 ||
      ::uncompress(rows.data(), &inflated, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
      inflated != rows.size()) {
    return {};
  }
  std::vector<int> filters;
  for (std::uint32_t y = 0; y < height; ++y) filters.push_back(rows[y * std::size_t{width + 1}]);
  return filters;
}

DecodedGif read_gif(const std::string& path) {
  DecodedGif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return out;
  if (DGifSlurp(gif) == GIF_OK) {
    out.read = true;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.background = gif->SBackGroundColor;
    out.global_colours = colours_of(gif->SColorMap);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      DecodedGifFrame frame;
      frame.left = image.ImageDesc.Left;
      frame.top = image.ImageDesc.Top;
      frame.width = image.ImageDesc.Width;
      frame.height = image.ImageDesc.Height;
      frame.local_colours = colours_of(image.ImageDesc.ColorMap);
      GraphicsControlBlock control;
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
        frame.delay = control.DelayTime;
        frame.disposal = control.DisposalMode;
        frame.transparent = control.TransparentColor;
      }
      frame.pixels.assign(image.RasterBits,
                          image.RasterBits + std::size_t{1} * frame.width * frame.height);
      out.frames.push_back(std::move(frame));
      if (i == 0) out.loop_count = loop_count_in(image.ExtensionBlocks, image.ExtensionBlockCount);
    }
    if (out.loop_count < 0) {
      out.loop_count = loop_count_in(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

std::vector<ShownPicture> shown_frames(const DecodedGif& gif) {
  std::vector<ShownPicture> shown;
  const std::size_t screen = std::size_t{1} * gif.width * gif.height;
  std::vector<Rgb8> canvas(screen);
  for (const DecodedGifFrame& frame : gif.frames) {
    ShownPicture picture;
    const std::vector<Rgb8>& colours =
        frame.local_colours.empty() ? gif.global_colours : frame.local_colours;
    const std::vector<Rgb8> before = canvas;
    if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > gif.width ||
        frame.top + frame.height > gif.height) {
      picture.drawn = false;
    }
    for (int y = 0; y < frame.height && picture.drawn; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const int entry = frame.pixels[std::size_t{1} * y * frame.width + x];
        if (entry == frame.transparent) continue;
        if (entry >= static_cast<int>(colours.size())) {
          picture.drawn = false;
          break;
        }
        canvas[std::size_t{1} * (frame.top + y) * gif.width + frame.left + x] = colours[entry];
      }
    }
    picture.pixels = canvas;
    shown.push_back(std::move(picture));
    if (frame.disposal == DISPOSE_BACKGROUND || frame.disposal == DISPOSE_PREVIOUS) {
      for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
          const std::size_t at = std::size_t{1} * (frame.top + y) * gif.width + frame.left + x;
          if (at < screen) canvas[at] = frame.disposal == DISPOSE_PREVIOUS ? before[at] : Rgb8{};
        }
      }
    }
  }
  return shown;
}

}  // namespace testing_capture
