#ifndef TK_TKCMD_COPY_COMMAND_H_
#define TK_TKCMD_COPY_COMMAND_H_

// tkcmd's command line and the one command it knows, copy, which is what the deleter asks of the
// command interpreter; everything else is refused with a one-line reason.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk::tkcmd {

/// The exit status of a refused command line or command text.
inline constexpr int kRefusedStatus = 5;

/// A copy command: the names of its source and destination, double quotes removed.
struct CopyCommand {
  /// The file to copy.
  std::string source;
  /// The file to replace or create.
  std::string destination;
  /// Equal when both names are equal.
  bool operator==(const CopyCommand&) const = default;
};

/// A command taken apart: the copy command, or the one-line reason why it is refused.
struct ParsedCommand {
  /// The command when it is accepted.
  std::optional<CopyCommand> command;
  /// The message for standard error when it is refused; empty when accepted.
  std::string problem;
  /// Equal when command and problem are equal.
  bool operator==(const ParsedCommand&) const = default;
};

/// Splits a text into words at runs of blanks outside double quotes, the quotes removed;
/// nothing when a double quote is left open.
std::optional<std::vector<std::string>> split_words(std::string_view text);

/// Takes a command text apart: the word copy in any letter case and exactly two names.
ParsedCommand parse_copy_command(std::string_view text);

/// Takes the program's arguments (its own name left out) apart: "/C" in either letter case,
/// then the whole command text as one argument.
ParsedCommand parse_arguments(const std::vector<std::string>& arguments);

}  // namespace tk::tkcmd

#endif  // TK_TKCMD_COPY_COMMAND_H_
