#ifndef TK_COMMON_CONSOLE_IO_SYSTEM_H_
#define TK_COMMON_CONSOLE_IO_SYSTEM_H_

#include <memory>

#include "common/console_io.h"

namespace tk {

/// The plain console on two descriptors: one answer per line of `input_fd`, read a byte at a
/// time, and buffered screen output written to `output_fd`; the descriptors stay open.
std::unique_ptr<ConsoleIo> make_plain_console_io(int input_fd, int output_fd);

/// True when the locale that the environment names has the UTF-8 codeset; the program's own
/// locale stays "C".
bool locale_is_utf8();

/// How a screen on `output_fd` shows texts: made safe when it is a terminal.
ScreenKind screen_kind_of(int output_fd);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_IO_SYSTEM_H_
