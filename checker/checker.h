#ifndef TK_CHECKER_CHECKER_H_
#define TK_CHECKER_CHECKER_H_

// tkdkcheck's command line: the check of one deck file, the comparison of two, and the repair,
// each written out as a report whose last line says the outcome in one sentence.

#include <string>
#include <string_view>
#include <vector>

#include "common/shown_text.h"

namespace tk::checker {

/// The exit status of a deck file that passes, of two in step, or of a repair written.
inline constexpr int kPassed = 0;
/// The exit status when anything else differs, or a repair is refused.
inline constexpr int kDiffered = 1;
/// The exit status when a file cannot be checked, NEW exists, or the command line is wrong.
inline constexpr int kCannotCheck = 2;

/// What one run of tkdkcheck gives.
struct CheckerRun {
  /// The report, for standard output.
  std::string output;
  /// A usage message, for standard error.
  std::string error_output;
  /// The exit status.
  int status = kCannotCheck;
};

/// Runs tkdkcheck on its arguments (its own name left out): DECK, DECK OTHER, or --repair DECK NEW
/// (with --name NAME).
CheckerRun run_checker(const std::vector<std::string>& arguments);
// --help and --version are read before. The texts hold the bytes of names and lines as they are.

/// `text`, line by line, as a screen of `kind` shows it: a terminal sees no control character.
std::string shown_report(std::string_view text, ScreenKind kind);

}  // namespace tk::checker

#endif  // TK_CHECKER_CHECKER_H_
