// A resource the run cannot start without (a descriptor, a thread) that the system refused, as
// under `ulimit -n`: run() says what failed in one line on standard error and gives 1, before the
// dialogue has begun and with nothing of the terminal changed.
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host {

class ResourceUnavailable : public std::runtime_error {
 public:
  // `what` says what could not be had ("cannot create the signal descriptor"), `error` why.
  ResourceUnavailable(std::string_view what, int error)
      : std::runtime_error(std::string(what) + ": " + std::strerror(error)) {}
};

}  // namespace host
