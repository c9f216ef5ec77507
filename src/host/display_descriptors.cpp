#include "host/display_descriptors.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace host {

int display_descriptors_refused() {
  int sockets[display_connections];
  int made = 0;
  int refused = 0;
  for (; made < display_connections; ++made) {
    sockets[made] = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sockets[made] < 0) {
      if (errno == EMFILE || errno == ENFILE) refused = errno;
      break;
    }
  }
  while (made > 0) ::close(sockets[--made]);
  return refused;
}

}  // namespace host
