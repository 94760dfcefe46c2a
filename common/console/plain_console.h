#ifndef TK_COMMON_CONSOLE_PLAIN_CONSOLE_H_
#define TK_COMMON_CONSOLE_PLAIN_CONSOLE_H_

// The plain console on two open files; the terminal's console is in common/console/terminal_io.h,
// and the choice between them in common/console/system_console.h.

#include <memory>

#include "common/console/console_io.h"
#include "common/platform/files.h"

namespace tk {

/// The plain console on two open files: one answer per line of `input`, output to `output`.
/// The input is read a byte at a time and the screen output is buffered.
std::unique_ptr<ConsoleIo> make_plain_console_io(platform::File input, platform::File output);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_PLAIN_CONSOLE_H_
