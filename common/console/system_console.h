#ifndef TK_COMMON_CONSOLE_SYSTEM_CONSOLE_H_
#define TK_COMMON_CONSOLE_SYSTEM_CONSOLE_H_

// The program's real screen and keyboard: the one place that chooses between the terminal's
// console and the plain one, and the settling of the process before either is made.

#include <memory>

#include "common/console/console_io.h"

namespace tk {

/// The program's real screen and keyboard.
/// Terminal mode when standard input is a terminal, plain mode (one answer per line of standard
/// input) otherwise.
std::unique_ptr<ConsoleIo> make_system_console_io();

/// Prepares the process before any file is opened.
/// Standard input, output and error that are closed are reopened on /dev/null, a file size limit
/// reaches writes as a failure, and child processes can be waited for whatever the parent did
/// with SIGCHLD.
void prepare_process() noexcept;

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_SYSTEM_CONSOLE_H_
