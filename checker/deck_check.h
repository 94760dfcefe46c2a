#ifndef TK_CHECKER_DECK_CHECK_H_
#define TK_CHECKER_DECK_CHECK_H_

// The check of one deck file against the deck that the generator makes for the number and the
// name the file records: what is left of it, what was played, and every other difference,
// with the ones a mail program makes named as such.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/deck/deck_file.h"

namespace tk::checker {

/// What a check says about a file as a whole.
enum class Verdict {
  kPasses,       // the deck of its number less whole card lines (line ends may have changed)
  kDiffers,      // anything else differs
  kCannotCheck,  // missing or unreadable, not a deck file, or no readable Number line
};

/// The report lists at most this many differences, and says how many more there are.
inline constexpr std::size_t kListedFindings = 100;

/// `text`, a name or bytes of a file, as a report quotes it: UTF-8 whose every character can be
/// seen, on one line, whatever the report's reader is (see ScreenKind::kUtf8Text).
/// Control characters (a line feed too) and format characters become stand-ins, and bytes that
/// are not UTF-8 become \xNN, so that a report is safe at a terminal, in a pipe, in a file and in
/// a mail, and its lines are the report's own.
std::string quoted_in_report(std::string_view text);

/// One thing the check found, written for a person to read.
struct Finding {
  /// The file's line it is about (the first of several), 0 for the file as a whole.
  int line = 0;
  /// The last of the lines it is about, when they are a run; else equal to line.
  int last_line = 0;
  /// One line of text without a line end.
  std::string text;
  /// A mail program's damage that a repair can undo without hiding a hand edit.
  bool repairable = false;
};

/// The deck that the generator makes for a number and a name, as the check compares it.
struct ExpectedDeck {
  /// Its 170 lines without line ends.
  std::vector<std::string> lines;
  /// The position number (201..362) of card c at index c - 1.
  std::array<int, kCardCount> positions{};
};

/// The generator's own deck for `seed` and `name`, built in memory.
ExpectedDeck expected_deck(double seed, const std::string& name);

/// All that the check of one file found.
struct DeckReport {
  /// The file's name as given.
  std::string path;
  /// The result.
  Verdict verdict = Verdict::kCannotCheck;
  /// Why the file cannot be checked, when it cannot ("it does not exist").
  std::string cannot_check;
  /// The seed number of the Number line.
  double seed = 0;
  /// The text of the Number line, trimmed ("Number =       1" holds "1").
  std::string number;
  /// The name of the File Name line, when the file has one: every byte after the blanks that
  /// the generator puts before it, blanks at its end and a CR inside it included.
  std::optional<std::string> name;
  /// The Number line as found, quote marks off and end blanks trimmed.
  std::string number_line;
  /// The deck the check compared the file with.
  ExpectedDeck expected;
  /// Card c (index c - 1) stands in the file, in whatever form.
  std::array<bool, kCardCount> present{};
  /// The cards whose lines are gone, card numbers in position order.
  std::vector<int> played;
  /// What keeps the file from passing: the first kListedFindings of it, in line order.
  std::vector<Finding> differences;
  /// How many differences there are in all.
  std::size_t difference_count = 0;
  /// True when a repair can undo every one of them.
  bool all_repairable = true;
  /// The lines of the differences that a repair cannot undo, as "line 4" or "lines 4-10, 12".
  std::string unrepairable_lines;
  /// What is worth knowing but lets the file pass.
  std::vector<Finding> notes;
};

/// Checks the file `path`; reads it with the suite's line reader on channels 1 and 2.
DeckReport check_deck_file(const std::string& path);

/// The most bytes read of a file that the deleter leaves beside a deck file.
/// Its log and backup of a game hold some kilobytes; a larger file is not read at all.
inline constexpr std::uint64_t kMostBytesBesideDeck = 1 << 20;

/// The cards of `report`'s deck whose lines the file `path` holds, when it is the same deck.
/// Quote marks and trailing blanks aside. The same deck has the Number and File Name lines of
/// `report`; nothing comes back for another one, or for a file that cannot be read.
std::optional<std::array<bool, kCardCount>> cards_of_same_deck(const std::string& path,
                                                               const DeckReport& report);

/// True when every difference of `report` can be undone by a repair.
bool repairable(const DeckReport& report);

/// The bytes of the generator's deck less the played cards: what a clean copy holds.
std::string clean_deck_bytes(const DeckReport& report);
/// As clean_deck_bytes, with `name` on the File Name line instead of the recorded name.
std::string clean_deck_bytes(const DeckReport& report, const std::string& name);

/// `name` read as Latin-1 and written in UTF-8: the name a Latin-1 mail program was sent.
std::string latin1_as_utf8(std::string_view name);

/// True when `name` holds a byte that begins no well-formed UTF-8 character.
bool is_not_utf8(std::string_view name);

/// "A17H" for card 17.
std::string card_number(int card);

/// The card that a search key of the deleter's log names ("250" or "A5H") in `deck`, or 0.
int card_of_key(std::string_view key, const ExpectedDeck& deck);

/// `line` without the reply quote marks at its start (">" or "> ", any number of them).
std::string_view without_quote_marks(std::string_view line);

}  // namespace tk::checker

#endif  // TK_CHECKER_DECK_CHECK_H_
