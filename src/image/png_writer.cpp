#include "image/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "image/descriptor_writer.h"
#include "image/output_file.h"
#include "pc/dac_colour.h"

namespace image {
namespace {

// libpng reports an error by a long jump back to the setjmp in encode_png(), over its own frames
// and the callbacks below. A jump over a live object with a destructor is undefined behaviour
// (and leaks what the object holds), so encode_png() and the callbacks hold plain data only:
// the picture as libpng takes it, the message copied into a fixed buffer, and the bytes gathered
// in memory by a function that has returned before libpng can jump.

struct PngPicture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  const png_color* colours = nullptr;  // 256
  png_bytep* rows = nullptr;
};

// How the rows are filtered and compressed: PNG_FILTER_* (one, or several for libpng to choose
// among row by row) and a zlib strategy, at zlib's strongest level.
struct PngSettings {
  int filters = PNG_FILTER_NONE;
  int strategy = Z_DEFAULT_STRATEGY;
};

// All the pixels in one IDAT chunk, as far as a chunk this large goes: each more costs 12 bytes.
constexpr png_size_t one_idat_bytes = 1 << 20;

struct PngBytes {
  std::vector<png_byte>* bytes = nullptr;
  char error[128] = {};
};

bool append(std::vector<png_byte>& bytes, const png_byte* more, std::size_t size) noexcept {
  try {
    bytes.insert(bytes.end(), more, more + size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngBytes*>(png_get_error_ptr(png));
  std::strncpy(out->error, message, sizeof out->error - 1);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void put_bytes(png_structp png, png_bytep bytes, png_size_t size) {
  if (!append(*static_cast<PngBytes*>(png_get_io_ptr(png))->bytes, bytes, size)) {
    png_error(png, "out of memory");
  }
}

void flush_bytes(png_structp) {}

// The whole PNG into out.bytes; false with libpng's reason in out.error.
bool encode_png(const PngPicture& picture, const PngSettings& settings, PngBytes& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::strcpy(out.error, "libpng cannot start");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, put_bytes, flush_bytes);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, picture.colours, 256);
  png_set_rows(png, info, picture.rows);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, settings.filters);
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_set_compression_strategy(png, settings.strategy);
  png_set_compression_buffer_size(png, one_idat_bytes);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The settings tried on every picture; the smallest file is kept. Measured on the lamp's pictures
// (1 to 2000 points, bandwidths 1 to 200, unscaled and at scales 1 and 5) over every filter,
// libpng's own choice row by row, the default, filtered and run-length strategies and memory
// levels 8 and 9: Sub or Up at the default strategy came smallest or within 0.4 % of it on the
// usual fields, no filter (at the default or the filtered strategy) on the smoothest and the
// finest, where Sub and Up lose up to 16 %; nothing else came closer. Each trial is a whole
// compression at zlib's strongest level: 5 to 60 ms for a picture at scale 1, 55 to 120 ms at
// scale 5 (scripts/png-figures.sh).
constexpr PngSettings trials[] = {
    {PNG_FILTER_SUB, Z_DEFAULT_STRATEGY},
    {PNG_FILTER_UP, Z_DEFAULT_STRATEGY},
    {PNG_FILTER_NONE, Z_DEFAULT_STRATEGY},
    {PNG_FILTER_NONE, Z_FILTERED},
};

}  // namespace

Result<> write_indexed_png(const IndexedImage& image, const pc::Palette& palette, int fd) {
  const pc::Colours wide = pc::widen(palette);
  std::vector<png_color> colours(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i)
    colours[i] = {wide[i].red, wide[i].green, wide[i].blue};
  // libpng only reads the rows, but asks for them as writable.
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.pixels.data()) + std::size_t{1} * y * image.width;
  }
  const PngPicture picture{static_cast<png_uint_32>(image.width),
                           static_cast<png_uint_32>(image.height), colours.data(), rows.data()};
  std::vector<png_byte> smallest;
  std::vector<png_byte> trial;
  for (const PngSettings& settings : trials) {
    trial.clear();
    PngBytes out{&trial};
    if (!encode_png(picture, settings, out)) return Failure{out.error};
    if (smallest.empty() || trial.size() < smallest.size()) smallest.swap(trial);
  }
  DescriptorWriter writer(fd);
  if (!writer.write(smallest.data(), smallest.size()) || !writer.flush()) {
    return Failure{writer.failure()};
  }
  return {};
}

Result<> write_indexed_png_file(const IndexedImage& image, const pc::Palette& palette,
                                const std::string& path) {
  Result<OutputFile> file = OutputFile::prepare(path);
  if (!file) return Failure{file.error()};
  const Result<int> fd = file->open_for_writing();
  if (!fd) return Failure{fd.error()};
  if (Result<> written = write_indexed_png(image, palette, *fd); !written) return written;
  if (Result<> finished = file->finish(); !finished) return finished;
  return file->commit();
}

}  // namespace image
