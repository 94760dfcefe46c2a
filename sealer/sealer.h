#ifndef TK_SEALER_SEALER_H_
#define TK_SEALER_SEALER_H_

// tkdkseal's command line: the table of its commands and the run of one of them, which reads
// and writes the player's state file and gives its report, its block and its exit status.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tk::sealer {

/// The exit status of a command done.
inline constexpr int kDone = 0;
/// The exit status of a command refused by a rule or a check of the exchange.
inline constexpr int kRefused = 1;
/// The exit status of a command that cannot be done: its usage, or a file.
inline constexpr int kCannotDo = 2;

/// What one run of tkdkseal gives.
struct SealerRun {
  /// For standard output: the report, or a block written to "-".
  std::string output;
  /// For standard error: a usage message, or the report when standard output has the block.
  std::string error_output;
  /// The exit status.
  int status = kCannotDo;
};

/// What a command works with.
struct Invocation {
  /// The arguments after the command's name.
  std::vector<std::string> arguments;
  /// Reads the whole standard input (a mail named "-").
  std::function<std::string()> read_input;
};

/// One command of the table.
struct CommandEntry {
  /// Its name, the first argument: "seed".
  std::string_view name;
  /// Its arguments as the usage shows them: "DECK OUT".
  std::string_view arguments;
  /// What it does, for the help.
  std::string_view summary;
  /// The least and the most arguments it takes after its name (the most 0: no limit).
  std::size_t least;
  std::size_t most;
  /// Runs it.
  SealerRun (*run)(const Invocation& invocation);
};

/// The commands, in the order the help shows them.
const std::vector<CommandEntry>& commands();

/// The text that --help prints.
std::string sealer_help();

/// Runs tkdkseal on its arguments (its own name left out); --help and --version included.
SealerRun run_sealer(const std::vector<std::string>& arguments,
                     const std::function<std::string()>& read_input);

}  // namespace tk::sealer

#endif  // TK_SEALER_SEALER_H_
