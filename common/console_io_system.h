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

/// How a screen on `output` shows texts.
ScreenKind screen_kind_of(const platform::File& output);
// Made safe when it is a terminal, by the character set of the locale that the environment names.

/// How `output` shows a program's own messages and reports, which quote names and bytes of files
/// but, unlike a dialogue's transcript, owe them no faithfulness: as a screen on it shows texts
/// when it is a terminal, elsewhere as ScreenKind::kUtf8Text, so that no pipe or file holds a
/// control byte that a later reader's terminal would act on.
ScreenKind message_kind_of(const platform::File& output);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_IO_SYSTEM_H_
