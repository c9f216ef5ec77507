#include "image/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/picture_scaling.h"
#include "image/png_writer.h"

namespace image {

Result<> write_screenshot_png(const pc::Frame& frame, const std::string& path, int scale) {
  if (scale < min_picture_scale || scale > max_picture_scale) {
    return Failure{"scale " + std::to_string(scale) + " is not from " +
                   std::to_string(min_picture_scale) + " to " + std::to_string(max_picture_scale)};
  }
  return write_indexed_png_file(scale_screen(frame.pixels, scale), frame.palette, path);
}

Result<std::string> save_numbered_screenshot(const pc::Frame& frame, const std::string& folder,
                                             int scale) {
  for (int number = 1; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "lavalamp-%04d.png", number);
    const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Failure{path + ": " + std::strerror(errno)};
    }
    ::close(fd);
    if (Result<> written = write_screenshot_png(frame, path, scale); !written) {
      ::unlink(path.c_str());
      return Failure{written.error()};
    }
    return std::string(name);
  }
  return Failure{"lavalamp-0001.png to lavalamp-9999.png all exist"};
}

}  // namespace image
