#include "image/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "image/descriptor_writer.h"
#include "image/output_file.h"
#include "pc/dac_colour.h"

namespace image {
namespace {

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void put_bytes(png_structp png, png_bytep bytes, png_size_t size) {
  auto* writer = static_cast<DescriptorWriter*>(png_get_io_ptr(png));
  if (!writer->write(bytes, size)) png_error(png, writer->failure().c_str());
}

void flush_bytes(png_structp) {}

// Everything libpng touches lives in the caller, so that its error jump skips no destructor.
bool encode(DescriptorWriter& writer, const IndexedImage& image, const png_color* colours,
            png_bytep* rows, std::string& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (!png) {
    error = "libpng cannot start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng cannot start";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &writer, put_bytes, flush_bytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_indexed_png(const IndexedImage& image, const pc::Palette& palette, int fd,
                       std::string& error) {
  const pc::Colours wide = pc::widen(palette);
  std::vector<png_color> colours(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i)
    colours[i] = {wide[i].red, wide[i].green, wide[i].blue};
  // libpng only reads the rows, but asks for them as writable.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.pixels.data()) + std::size_t{1} * y * image.width;
  }
  DescriptorWriter writer(fd);
  if (!encode(writer, image, colours.data(), rows.data(), error)) return false;
  if (!writer.flush()) {
    error = writer.failure();
    return false;
  }
  return true;
}

bool write_indexed_png_file(const IndexedImage& image, const pc::Palette& palette,
                            const std::string& path, std::string& error) {
  std::optional<OutputFile> file = OutputFile::prepare(path, error);
  if (!file) return false;
  const int fd = file->open_for_writing(error);
  return fd >= 0 && write_indexed_png(image, palette, fd, error) && file->finish(error) &&
         file->commit(error);
}

}  // namespace image
