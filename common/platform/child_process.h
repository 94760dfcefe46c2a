#ifndef TK_COMMON_PLATFORM_CHILD_PROCESS_H_
#define TK_COMMON_PLATFORM_CHILD_PROCESS_H_

// Starting another program and waiting for its end, and what the running program knows of
// itself: its path and its environment.

#include <string>
#include <vector>

namespace tk::platform {

/// How a started program ended.
struct ChildOutcome {
  /// True when a signal ended the program; `status` is then the signal's number.
  bool killed = false;
  /// The program's exit status, or the number of the signal that ended it.
  int status = 0;
  /// True when the program ended by itself with exit status 0.
  bool succeeded() const { return !killed && status == 0; }
};

/// Starts `program` with `arguments` (its own name first) and waits for its end.
ChildOutcome run_child(const std::string& program, const std::vector<std::string>& arguments);
// The program reads from the null device, gets no file of this one but the screen and the error
// stream, and starts with every signal as a program usually finds it. Raises 7 when the system has
// too little memory to start it, 5 for any other failed start, 57 when the wait fails.

/// The absolute path of the running program, or "" when the system does not tell it.
std::string own_program_path();

/// The running program's environment: "NAME=value" entries, the last one followed by a null.
const char* const* environment_entries();

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_CHILD_PROCESS_H_
