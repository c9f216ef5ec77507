#include "image/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/picture_scaling.h"
#include "image/png_writer.h"

namespace image {

bool write_screenshot_png(const pc::Frame& frame, const std::string& path, int scale,
                          std::string& error) {
  if (scale < min_picture_scale || scale > max_picture_scale) {
    error = "scale " + std::to_string(scale) + " is not from " + std::to_string(min_picture_scale) +
            " to " + std::to_string(max_picture_scale);
    return false;
  }
  return write_indexed_png_file(scale_screen(frame.pixels, scale), frame.palette, path, error);
}

std::string save_numbered_screenshot(const pc::Frame& frame, const std::string& folder, int scale,
                                     std::string& error) {
  for (int number = 1; number <= 9999; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "lavalamp-%04d.png", number);
    const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = path + ": " + std::strerror(errno);
      return {};
    }
    ::close(fd);
    if (!write_screenshot_png(frame, path, scale, error)) {
      ::unlink(path.c_str());
      return {};
    }
    return name;
  }
  error = "lavalamp-0001.png to lavalamp-9999.png all exist";
  return {};
}

}  // namespace image
