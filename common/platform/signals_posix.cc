// The signals a program settles at its start, on a POSIX system.

#include "common/platform/signals_posix.h"

#include <initializer_list>

#include "common/platform/signals.h"

namespace tk::platform {

namespace {

// One list serves both functions below, so the set filled by the first matches what the second
// ignores.
constexpr int kIgnoredAtStart[] = {SIGXFSZ, SIGPIPE};

}  // namespace

void add_signals_ignored_at_start(sigset_t& set) {
  for (int number : kIgnoredAtStart) sigaddset(&set, number);
}

void ignore_file_size_and_pipe_signals() noexcept {
  // Unlike a handler, SIG_IGN survives exec, so a program started from this one inherits it unless
  // it is reset.
  for (int number : kIgnoredAtStart) signal(number, SIG_IGN);
}

void wait_for_children_as_usual() noexcept {
  signal(SIGCHLD, SIG_DFL);
}

namespace {

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&set, number);
  return set;
}

}  // namespace

InterruptsHeldBack::InterruptsHeldBack() noexcept {
  sigset_t set = interrupts();
  // Blocked signals stay pending, but repeats of the same one merge into a single delivery.
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

InterruptsHeldBack::~InterruptsHeldBack() {
  sigset_t set = interrupts();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace tk::platform
