// The run's signal descriptor, when the system has none left to give. lavalamp itself is tried
// under `ulimit -n` in terminal_fault_test.cpp, but this descriptor, its first, cannot be denied
// from outside: the dynamic loader needs the same one a moment before.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "host/resource_unavailable.h"
#include "host/signals.h"

namespace {

// Not in the AddressSanitizer build, which checks with UndefinedBehaviorSanitizer too: its check
// of every virtual call looks at memory through a pipe, which cannot be had here, and it then
// reports each such call as one on an invalid object.
#ifndef __SANITIZE_ADDRESS__

// From now on no descriptor can be opened: the limit is the lowest one free.
void use_up_descriptors() {
  const int lowest_free = dup(0);
  ::close(lowest_free);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(lowest_free);
  setrlimit(RLIMIT_NOFILE, &limit);
}

bool blocked(int signal_number) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal_number) == 1;
}

TEST(ScarceDescriptorsDeathTest, NoSignalDescriptorIsSaidAndTheSignalsActAsBefore) {
  EXPECT_EXIT(
      {
        use_up_descriptors();
        try {
          host::HostSignals signals;
        } catch (const host::ResourceUnavailable& failure) {
          std::fprintf(stderr, "%s\n", failure.what());
          std::_Exit(blocked(SIGTERM) || blocked(SIGINT) ? 2 : 1);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), "cannot create the signal descriptor: Too many open files");
}

#endif

}  // namespace
