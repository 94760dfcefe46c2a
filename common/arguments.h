#ifndef TK_COMMON_ARGUMENTS_H_
#define TK_COMMON_ARGUMENTS_H_

// What the suite's programs answer to --help and --version, and the one warning that the
// dialogue programs give for any other argument, which they never read. Each program's own
// texts stand beside its main.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

/// The suite's version, the one its packages carry.
std::string_view suite_version();

/// The line that --version prints: the program's name, the suite's name and its version.
std::string version_text(std::string_view program);

/// What a program does with the arguments besides --help and --version.
enum class OtherArguments {
  kWarnedOf,       // a dialogue program asks for everything: it warns of them and runs as before
  kReadByProgram,  // the program reads them itself
  kCommandText,    // only the first is an option; what follows it is a command text
};

/// What a program tells of itself in its help; each program hands its own to the reader.
struct ProgramHelp {
  /// The program's name, as its help and its messages give it.
  std::string_view name;
  /// The usage lines that open the help, each ending with a line feed.
  std::string_view usage;
  /// What the program does, in lines that end with a line feed.
  std::string_view description;
  /// What the program does with its other arguments.
  OtherArguments other_arguments;
};

/// The whole text that --help prints for `program`.
std::string help_text(const ProgramHelp& program);

/// What a program's command line asks for before the program does anything else.
struct ArgumentOutcome {
  /// The text for standard output.
  std::string output;
  /// The text for standard error.
  std::string error_output;
  /// End at once with this status; nothing when the program is to run.
  std::optional<int> exit_status;
};

/// Reads the arguments of `program`, its own name left out.
/// --help, -h and --version end it with status 0 after their text. A dialogue program (tkdkgen,
/// tkdkview, tkdkdel) warns in one line about any other argument and runs as before; tkcmd
/// looks at its first argument only, and tkcmd and tkdkcheck read their other arguments
/// themselves.
ArgumentOutcome read_arguments(const ProgramHelp& program,
                               const std::vector<std::string>& arguments);

/// read_arguments on the command line (in UTF-8, see platform::command_line_arguments), its
/// texts written out.
/// The exit status when the program is to end at once; nothing when it is to run.
std::optional<int> take_arguments(const ProgramHelp& program, int argc, char** argv);

}  // namespace tk

#endif  // TK_COMMON_ARGUMENTS_H_
