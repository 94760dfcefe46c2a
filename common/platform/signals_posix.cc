// The signals a program settles at its start, on a POSIX system.

#include "common/platform/signals_posix.h"

#include <initializer_list>

#include "common/platform/signals.h"

namespace tk::platform {

namespace {

constexpr int kIgnoredAtStart[] = {SIGXFSZ, SIGPIPE};

}  // namespace

void add_signals_ignored_at_start(sigset_t& set) {
  for (int number : kIgnoredAtStart) sigaddset(&set, number);
}

void ignore_file_size_and_pipe_signals() noexcept {
  for (int number : kIgnoredAtStart) signal(number, SIG_IGN);
}

void wait_for_children_as_usual() noexcept {
  signal(SIGCHLD, SIG_DFL);
}

void hold_back_interrupts() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&set, number);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace tk::platform
