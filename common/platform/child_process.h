#ifndef TK_COMMON_PLATFORM_CHILD_PROCESS_H_
#define TK_COMMON_PLATFORM_CHILD_PROCESS_H_

// Starting another program and waiting for its end, and what the running program knows of
// itself: its path and its environment.

#include <optional>
#include <string>
#include <string_view>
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
/// The program reads from the null device, gets no file of this one but the screen and the error
/// stream, and starts with every signal as a program usually finds it. Raises 7 when the system has
/// too little memory to start it, 5 for any other failed start, 57 when the wait fails.
ChildOutcome run_child(const std::string& program, const std::vector<std::string>& arguments);

/// The running program's arguments after its own name, as `main` got them in `argc` and `argv`.
/// On Windows a program gets one command line, which the command interpreter reads its own way:
/// there the arguments are the first word after the program's name ("/C") and the rest of the
/// line after one blank, as it stands (the command text), whatever `argv` says.
std::vector<std::string> program_arguments(int argc, char** argv);

/// The running program's arguments after its own name, in UTF-8 like every name in the suite.
/// Here they are `argv` as `main` got it. On Windows `main` gets them in the ANSI code page,
/// which turns an accented name into bytes that are not UTF-8 and loses every character that the
/// code page lacks; there they come from the wide command line, split by the system's own rules
/// for a C program's arguments, and 7 is raised when the system lacks the memory to split them.
std::vector<std::string> command_line_arguments(int argc, char** argv);

/// The absolute path of the running program, or "" when the system does not tell it.
std::string own_program_path();

/// The running program's environment: "NAME=value" entries, the last one followed by a null.
const char* const* environment_entries();

/// The value of the variable `name` in `environment` (entries as environment_entries gives them),
/// or nothing when it is not set.
/// The first entry of that name counts, and its value is taken as it stands. Names are matched as
/// the system matches them: exactly here, in any letter case on Windows, where an empty value also
/// counts as not set (the system's own "set NAME=" removes a variable there).
std::optional<std::string> environment_value(const char* const* environment, std::string_view name);

/// `name` as the command interpreter takes it for one file name in a command text.
/// Raises 64 for a name that no quoting can carry: one that holds a double quote. Here (tkcmd
/// splits a command at blanks) a name that holds a blank is put in double quotes. On Windows every
/// name is, since cmd.exe splits a command at & | ^ ( ) < > too, all legal in a file name there,
/// and a name that holds % or ! is refused as well: cmd expands those even inside double quotes.
std::string quoted_for_interpreter(const std::string& name);

/// The file name of the suite's program `name` on this system: "tkcmd", or "tkcmd.exe" on Windows.
std::string program_file_name(std::string_view name);

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_CHILD_PROCESS_H_
