#include "runtime/startup.h"

#include "hw/dos.h"
#include "runtime/console.h"
#include "runtime/heap.h"
#include "runtime/math.h"
#include "runtime/random.h"

namespace runtime {

void start_program(int (*main_function)()) {
  reset_floating_point();
  console_reset();
  heap_reset();
  srand(1);
  const int result = main_function();
  if (!console_flush() && result == 0) {
    console_write_error("lavalamp: standard output could not be written\n");
    dos::terminate(1);
  }
  dos::terminate(result);
}

}  // namespace runtime
