// The signals a program settles at its start, on Windows: there are no file size or pipe
// signals (a failed write reports itself), and interrupts come as console control events.

#include <windows.h>

#include "common/platform/signals.h"

namespace tk::platform {

void ignore_file_size_and_pipe_signals() noexcept {}

void wait_for_children_as_usual() noexcept {
  // A Windows program waits for the programs it starts whatever its parent did.
}

InterruptsHeldBack::InterruptsHeldBack() noexcept {
  // Ctrl-C at the console is ignored meanwhile; Ctrl-Break and a closed console cannot be.
  SetConsoleCtrlHandler(nullptr, TRUE);
}

InterruptsHeldBack::~InterruptsHeldBack() {
  SetConsoleCtrlHandler(nullptr, FALSE);
}

}  // namespace tk::platform
