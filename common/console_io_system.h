#ifndef TK_COMMON_CONSOLE_IO_SYSTEM_H_
#define TK_COMMON_CONSOLE_IO_SYSTEM_H_

#include <memory>

#include "common/console_io.h"

namespace tk {

/// The plain console on two descriptors: one answer per line of `input_fd`, read a byte at a
/// time, and buffered screen output written to `output_fd`; the descriptors stay open.
std::unique_ptr<ConsoleIo> make_plain_console_io(int input_fd, int output_fd);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_IO_SYSTEM_H_
