#ifndef TK_COMMON_PLATFORM_SIGNALS_H_
#define TK_COMMON_PLATFORM_SIGNALS_H_

// The signals a program settles at its start, before it opens any file.

namespace tk::platform {

/// Lets a file size limit and a closed pipe reach a write as failures, not as ending signals.
/// A write over the limit then fails as a full disk (61); a program started from this one gets both
/// signals back as usual.
void ignore_file_size_and_pipe_signals() noexcept;

/// Gives the child-ended signal its default handling, whatever the parent left it at.
/// A parent that ignores it passes that on, and a program could then never wait for a child it
/// starts: the deleter would take every copy by its command interpreter for a failed one.
void wait_for_children_as_usual() noexcept;

/// Holds back Ctrl-C and the quit, terminate and hang-up signals while it lives. Only for work
/// that cannot wait on anything outside the program: held back, an interrupt could never end a
/// program that hangs.
class InterruptsHeldBack {
 public:
  /// Holds them back from now on.
  InterruptsHeldBack() noexcept;
  /// Lets them through again; one that came meanwhile then takes effect.
  ~InterruptsHeldBack();
  InterruptsHeldBack(const InterruptsHeldBack&) = delete;
  InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;
};

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_SIGNALS_H_
