// The choice between the terminal's console and the plain one, and the settling of the process
// at its start.

#include "common/console/system_console.h"

#include "common/console/plain_console.h"
#include "common/console/terminal_io.h"
#include "common/platform/files.h"
#include "common/platform/signals.h"
#include "common/platform/terminal.h"

namespace tk {

std::unique_ptr<ConsoleIo> make_system_console_io() {
  platform::File input = platform::standard_stream(platform::StandardStream::kInput);
  if (platform::is_terminal(input)) return make_terminal_console_io();
  return make_plain_console_io(std::move(input),
                               platform::standard_stream(platform::StandardStream::kOutput));
}

void prepare_process() noexcept {
  // A closed standard stream would be taken by the first file the program opens, and the
  // screen output would then land in that file.
  platform::open_missing_standard_streams();
  // A file size limit then shows up as a failed write (EFBIG, "Disk full"), and a closed pipe
  // as lost screen output, instead of a signal that kills the program.
  platform::ignore_file_size_and_pipe_signals();
  platform::wait_for_children_as_usual();
  platform::use_utf8_console();
}

}  // namespace tk
