#ifndef TK_COMMON_PLATFORM_SIGNALS_H_
#define TK_COMMON_PLATFORM_SIGNALS_H_

// The signals a program settles at its start, before it opens any file.

namespace tk::platform {

/// Makes a file size limit reach a write as a failure (61, "Disk full") and a closed pipe
/// reach it as a failed write, instead of signals that end the program; a program started
/// from this one gets both back as usual.
void ignore_file_size_and_pipe_signals() noexcept;

/// Holds back the interrupts from the keyboard and from outside (Ctrl-C, quit, terminate, hang
/// up) for the whole run; a held-back one is dropped when the program ends.
void hold_back_interrupts() noexcept;

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_SIGNALS_H_
