#ifndef TK_COMMON_CONSOLE_IO_SYSTEM_H_
#define TK_COMMON_CONSOLE_IO_SYSTEM_H_

// The plain console on two open files, and how a screen on a file shows texts; the terminal's
// console is in common/terminal_io.h.

#include <memory>

#include "common/console_io.h"
#include "common/platform/files.h"

namespace tk {

/// The plain console on two open files: one answer per line of `input`, output to `output`.
std::unique_ptr<ConsoleIo> make_plain_console_io(platform::File input, platform::File output);
// The input is read a byte at a time and the screen output is buffered.

/// Writes `line` and a line end to standard error; a failure loses them.
void tell_on_standard_error(std::string_view line) noexcept;

/// How a screen on `output` shows texts.
ScreenKind screen_kind_of(const platform::File& output);
// Made safe when it is a terminal, by the character set of the locale that the environment names.

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_IO_SYSTEM_H_
