#ifndef TK_COMMON_PROCESS_H_
#define TK_COMMON_PROCESS_H_

// The command interpreter that the deleter has copy its files: which program it is (COMSPEC, else
// tkcmd near the program), running one command text through it, and what its failure means.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/platform/child_process.h"

namespace tk {

/// The longest command text the command interpreter is given.
inline constexpr std::size_t kMaxCommandText = 124;

/// The command text that copies the deck file to the backup.
std::string backup_command(const std::string& deck_file_name);

/// The command text that copies the deleter's temporary deck file over the deck file.
std::string copy_back_command(const std::string& deck_file_name);

/// The longest name of a deck file that both copy commands can carry, quoted as `deck_file_name`
/// is.
std::size_t longest_copyable_name(const std::string& deck_file_name);

/// Raises the error that the copy commands meet for `deck_file_name`, with words that say why:
/// 64 for a character that no command text can carry, 5 for a name over the longest.
void check_copyable_name(const std::string& deck_file_name);

/// How a run of the command interpreter ended.
using CommandOutcome = platform::ChildOutcome;

/// The interpreter to start: the value of COMSPEC in `environment` (a null-ended list), else
/// tkcmd beside `own_program` or in its ../libexec/talvek.
/// COMSPEC is the first entry that begins with "COMSPEC=", or on Windows the first whose name is
/// COMSPEC in any letter case (as Windows looks a variable up), unless its value is empty.
std::string find_command_interpreter(const char* const* environment,
                                     const std::string& own_program);

/// Starts `program` with the arguments "/C" and `command_text`, standard input on the null device,
/// and waits for it; raises 5 for a text over 124 characters or a failed start, 7 when the
/// system has too little memory to start it.
CommandOutcome run_interpreter(const std::string& program, std::string_view command_text);

/// Writes out the screen, runs `command_text` through the command interpreter and waits; the
/// screen column is 0 afterwards, whatever the interpreter wrote.
CommandOutcome run_command(Console& console, std::string_view command_text);

/// The error number a failed command stands for: its exit status when the error table knows
/// that number, 57 otherwise and when a signal ended it.
int command_failure_code(const CommandOutcome& outcome);

}  // namespace tk

#endif  // TK_COMMON_PROCESS_H_
