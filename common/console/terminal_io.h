#ifndef TK_COMMON_CONSOLE_TERMINAL_IO_H_
#define TK_COMMON_CONSOLE_TERMINAL_IO_H_

// The console on a terminal; common/console/terminal_io.cc holds how it edits and reads answers.

#include <memory>

#include "common/console/console_io.h"

namespace tk {

/// The screen and keyboard when standard input is a terminal: answers are edited lines.
std::unique_ptr<ConsoleIo> make_terminal_console_io();

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_TERMINAL_IO_H_
