#ifndef TK_COMMON_PLATFORM_SIGNALS_POSIX_H_
#define TK_COMMON_PLATFORM_SIGNALS_POSIX_H_

// What the POSIX files of the platform layer share about signals.

#include <signal.h>

namespace tk::platform {

/// Adds to `set` the signals that ignore_file_size_and_pipe_signals ignores.
void add_signals_ignored_at_start(sigset_t& set);

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_SIGNALS_POSIX_H_
