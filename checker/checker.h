#ifndef TK_CHECKER_CHECKER_H_
#define TK_CHECKER_CHECKER_H_

// tkdkcheck's command line: the check of one deck file, the comparison of two, and the repair,
// each written out as a report whose last line says the outcome in one sentence.

#include <string>
#include <string_view>
#include <vector>

#include "common/arguments.h"
#include "common/console/shown_text.h"

namespace tk::checker {

/// The exit status of a deck file that passes, of two in step, or of a repair written.
inline constexpr int kExitPassed = 0;
/// The exit status when anything else differs, or a repair is refused.
inline constexpr int kExitDiffered = 1;
/// The exit status when a file cannot be checked, NEW exists, or the command line is wrong.
inline constexpr int kExitCannotCheck = 2;

/// What one run of tkdkcheck gives.
struct CheckerRun {
  /// The report, for standard output.
  std::string output;
  /// A usage message, for standard error.
  std::string error_output;
  /// The exit status.
  int status = kExitCannotCheck;
};

/// What --help and a usage message tell of tkdkcheck.
inline constexpr ProgramHelp kHelp = {
    "tkdkcheck",
    "Usage: tkdkcheck DECK\n"
    "   or: tkdkcheck DECK OTHER\n"
    "   or: tkdkcheck --repair [--name NAME] DECK NEW\n"
    "   or: tkdkcheck --help | --version\n",
    "Checks that the deck file DECK is exactly the deck that its Number and File\n"
    "Name lines give, less whole card lines, and lists the cards played so far.\n"
    "With OTHER, checks both files and compares them: two players' decks are in\n"
    "step when their numbers, their names and the cards played agree. With\n"
    "--repair, writes to NEW, which must not exist yet, the exact deck less the\n"
    "cards played, when a mail program is all that changed DECK; --name gives\n"
    "the name to write where a mail program changed the recorded one.\n"
    "\n"
    "Exit status: 0 when the deck passes (or NEW is written), 1 when it differs\n"
    "(or the repair is refused), 2 when it cannot be checked.\n",
    OtherArguments::kReadByProgram,
};

/// Runs tkdkcheck on its arguments (its own name left out): DECK, DECK OTHER, or --repair DECK NEW
/// (with --name NAME). --help and --version are read before. The texts quote names and lines of
/// files as quoted_in_report shows them, so that each of their lines is the report's own.
CheckerRun run_checker(const std::vector<std::string>& arguments);

/// `text`, line by line, as a screen of `kind` shows it (message_kind_of gives the kind): neither
/// a terminal nor a pipe or a file sees a control character, and in UTF-8 no format character.
std::string shown_report(std::string_view text, ScreenKind kind);

}  // namespace tk::checker

#endif  // TK_CHECKER_CHECKER_H_
