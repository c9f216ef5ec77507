#include "runtime/abort.h"

#include "hw/dos.h"
#include "runtime/console.h"

namespace runtime {

void abnormal_termination() {
  console_write_error("Abnormal program termination\n");
  dos::terminate(3);
}

}  // namespace runtime
