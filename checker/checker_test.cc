// tkdkcheck run as a player runs it, on deck files that the real generator and deleter made and
// that small fixtures then damaged the ways mail programs do, or edited by hand; every report is
// compared whole, and the damaged file must stay as it was.
#include "checker/checker.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/deck_lines.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::checker {
namespace {

using tk::testing::card_line;
using tk::testing::lines_of;
using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;
using tk::testing::without_cards;

const std::string kDeck = "GAME1.DEK";

// The deck of the number 1 and the name GAME1.DEK as the real generator writes it.
const std::string& generated_deck() {
  static const std::string deck = [] {
    TempFolder folder;
    EXPECT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + kDeck + "\n").status, 0);
    return folder.read(kDeck);
  }();
  return deck;
}

// The same deck after the deleter removed A5H (position 225) and position 250 (A122H): 168
// lines, the cards on lines 4 to 163, CoTkDeCk on 165, File Name on 167 and Number on 168.
const std::string& played_deck() {
  static const std::string deck = without_cards(generated_deck(), {"A5H", "250"});
  return deck;
}

const std::string kPlayed = "Cards played (2), in position order:\n  225 A5H\n  250 A122H\n";

std::string header(const std::string& file, int left = 160) {
  return file + ": Number 1, File Name GAME1.DEK, " + std::to_string(left) + " of 162 cards left\n";
}

std::string passes(const std::string& file) {
  return file + " passes: the deck of the number 1 less the cards played.\n";
}

std::string fails(const std::string& file) {
  return file + " fails: it differs from the deck of the number 1.\n";
}

RunResult check(const TempFolder& folder, const std::vector<std::string>& arguments) {
  RunOptions options;
  options.arguments = arguments;
  return tk::testing::run_program("tkdkcheck", folder.path(), "", options);
}

std::string joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

// The played deck's lines with `change` made to them, joined with CR LF.
std::function<std::string(std::vector<std::string>)> edited(
    std::function<void(std::vector<std::string>&)> change) {
  return [change](std::vector<std::string> lines) {
    change(lines);
    return joined(lines, "\r\n");
  };
}

std::string stripped(const std::string& line) {
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

// The lines as fold -s -w 72 leaves them: a longer line broken after its last blank within the
// width, or at the width where it has none.
std::vector<std::string> folded(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    while (line.size() > 72) {
      std::size_t blank = line.rfind(' ', 71);
      std::size_t cut = blank == std::string::npos ? 72 : blank + 1;
      out.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    out.push_back(line);
  }
  return out;
}

// The lines as a format=flowed decoder leaves them: a line that ends in a blank is joined with
// the next one.
std::vector<std::string> flowed(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string paragraph;
  for (const std::string& line : lines) {
    paragraph += line;
    if (!line.empty() && line.back() == ' ') continue;
    out.push_back(paragraph);
    paragraph.clear();
  }
  if (!paragraph.empty()) out.push_back(paragraph);
  return out;
}

TEST(Checker, ADeckTheRealDeleterPlayedPassesAndListsThoseCards) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + kDeck + "\n").status, 0);
  RunOptions no_comspec;
  no_comspec.unset = {"COMSPEC"};
  ASSERT_EQ(tk::testing::run_program("tkdkdel", folder.path(), kDeck + "\n250\ny\na5h\ny\nq\n",
                                     no_comspec)
                .status,
            0);

  RunResult result = check(folder, {kDeck});

  EXPECT_EQ(result.output, header(kDeck) + kPlayed + passes(kDeck));
  EXPECT_EQ(result.error_output, "");
  EXPECT_EQ(result.status, kExitPassed);
  // The generated deck, unplayed.
  folder.write("FULL.DEK", generated_deck());
  EXPECT_EQ(check(folder, {"FULL.DEK"}).output,
            header("FULL.DEK", 162) + "Cards played: none\n" + passes("FULL.DEK"));
}

struct DamageCase {
  const char* name;
  // The file made from the played deck's lines.
  std::function<std::string(std::vector<std::string>)> make;
  // What the report says between the cards played and its last line.
  std::string findings;
  int status;
  // The last line of the repair: written, or the lines it refuses for.
  std::string repair;
};

const std::string kRepaired =
    "NEW.DEK is written: the deck of the number 1 less the cards played.\n";

std::string refused(const std::string& lines) {
  return "NEW.DEK is not written: a repair does not undo " + lines + ".\n";
}

void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

class CheckerDamage : public ::testing::TestWithParam<DamageCase> {};

// Each damage is named in the report, with its line; the repair gives back the played deck's
// exact bytes where every difference is a mail program's, and writes nothing where one is not.
TEST_P(CheckerDamage, IsNamedAndRepairedOnlyWhereAMailProgramDidIt) {
  const DamageCase& c = GetParam();
  TempFolder folder;
  const std::string damaged = c.make(lines_of(played_deck()));
  folder.write("DAMAGED.DEK", damaged);
  const std::string report = header("DAMAGED.DEK") + kPlayed + c.findings;

  RunResult checked = check(folder, {"DAMAGED.DEK"});
  EXPECT_EQ(checked.output,
            report + (c.status == kExitPassed ? passes("DAMAGED.DEK") : fails("DAMAGED.DEK")));
  EXPECT_EQ(checked.status, c.status);

  RunResult repaired = check(folder, {"--repair", "DAMAGED.DEK", "NEW.DEK"});
  EXPECT_EQ(repaired.output, report + c.repair);
  EXPECT_EQ(folder.read("DAMAGED.DEK"), damaged);
  if (c.repair == kRepaired) {
    EXPECT_EQ(repaired.status, kExitPassed);
    EXPECT_EQ(folder.read("NEW.DEK"), played_deck());
  } else {
    EXPECT_EQ(repaired.status, kExitDiffered);
    EXPECT_FALSE(folder.exists("NEW.DEK"));
  }
}

const std::string kLineEndsNote =
    " (a mail program's text path\n    does this): the deck is whole, but its checksum differs\n";

INSTANTIATE_TEST_SUITE_P(
    MailDamage, CheckerDamage,
    ::testing::Values(
        DamageCase{"LineFeedsOnly", [](auto lines) { return joined(lines, "\n"); },
                   "Notes (1):\n  every line ends in LF instead of CR LF" + kLineEndsNote,
                   kExitPassed, kRepaired},
        DamageCase{"CarriageReturnsOnly", [](auto lines) { return joined(lines, "\r"); },
                   "Notes (1):\n  every line ends in CR instead of CR LF" + kLineEndsNote,
                   kExitPassed, kRepaired},
        DamageCase{"MixedLineEnds",
                   [](auto lines) {
                     std::string bytes;
                     for (std::size_t i = 0; i < lines.size(); ++i) {
                       bytes += lines[i] + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
                     }
                     return bytes;
                   },
                   "Notes (1):\n  the line ends are mixed: 56 CR LF, 56 LF, 56 CR (a mail"
                   " program's text\n    path does this): the deck is whole, but its checksum"
                   " differs\n",
                   kExitPassed, kRepaired},
        DamageCase{"NoLineEndAfterTheLastLine",
                   [](auto lines) {
                     std::string bytes = joined(lines, "\r\n");
                     return bytes.substr(0, bytes.size() - 2);
                   },
                   "Notes (1):\n  line 168: the last line has no line end" + kLineEndsNote,
                   kExitPassed, kRepaired},
        DamageCase{"CarriageReturnCarriageReturnLineFeed",
                   [](auto lines) { return joined(lines, "\r\r\n"); },
                   "Differences (1):\n  every line ends in CR CR LF, which reads as an empty line"
                   " after every\n    line (an SMTP client does this)\n",
                   kExitDiffered, kRepaired},
        DamageCase{"EveryLineEndDoubled", [](auto lines) { return joined(lines, "\r\n\r\n"); },
                   "Differences (1):\n  an empty line follows every line of the deck (a mail"
                   " program doubled\n    the line ends)\n",
                   kExitDiffered, kRepaired},
        DamageCase{"ALineFeedAddedAtTheEnd",
                   [](auto lines) { return joined(lines, "\r\n") + "\n"; },
                   "Differences (1):\n  line 169: an extra line end at the end of the file (a"
                   " mail extractor\n    adds one)\n",
                   kExitDiffered, kRepaired},
        DamageCase{"TrailingBlanksStripped", edited([](auto& lines) {
                     for (auto& line : lines) line = stripped(line);
                   }),
                   "Differences (1):\n  the trailing blank of every card line and of the Number"
                   " line is gone\n    (decoding format=flowed does this)\n"
                   "Notes (1):\n  the name may have ended in blanks that went with the others; "
                   "tkdkcheck\n    --repair --name NAME writes the agreed name\n",
                   kExitDiffered, kRepaired},
        DamageCase{"SomeTrailingBlanksStripped", edited([](auto& lines) {
                     lines[9] = stripped(lines[9]);
                     lines[10] = stripped(lines[10]);
                   }),
                   "Differences (1):\n  lines 10-11: the trailing blank is gone (decoding"
                   " format=flowed does\n    this)\n",
                   kExitDiffered, kRepaired},
        DamageCase{"QuotedByAReply", edited([](auto& lines) {
                     for (auto& line : lines) line = "> " + line;
                   }),
                   "Differences (1):\n  every line of the deck is quoted with \">\" (a reply does"
                   " this), so\n    tkdkview and tkdkdel find no card line in it\n",
                   kExitDiffered, kRepaired},
        // A quoted empty line often loses its blank, and a flowed decoder strips the rest.
        DamageCase{"QuotedAndStripped", edited([](auto& lines) {
                     for (auto& line : lines) line = stripped("> " + line);
                   }),
                   "Differences (2):\n  every line of the deck is quoted with \">\" (a reply does"
                   " this), so\n    tkdkview and tkdkdel find no card line in it\n  the trailing"
                   " blank of every card line and of the Number line is gone\n    (decoding"
                   " format=flowed does this)\n"
                   "Notes (1):\n  the name may have ended in blanks that went with the others; "
                   "tkdkcheck\n    --repair --name NAME writes the agreed name\n",
                   kExitDiffered, kRepaired},
        // Neither is CR LF, so each line ends in one of the two.
        DamageCase{"LineFeedsAndCarriageReturnsMixed",
                   [](auto lines) {
                     std::string bytes;
                     for (std::size_t i = 0; i < lines.size(); ++i) {
                       bytes += lines[i] + (i % 2 == 0 ? "\n" : "\r");
                     }
                     return bytes;
                   },
                   "Notes (1):\n  the line ends are mixed: 84 LF, 84 CR (a mail program's text path"
                   " does\n    this): the deck is whole, but its checksum differs\n",
                   kExitPassed, kRepaired},
        DamageCase{"ByteOrderMarkBeforeTheFirstLine",
                   [](auto lines) { return "\xEF\xBB\xBF" + joined(lines, "\r\n"); },
                   "Differences (1):\n  line 1 begins with a UTF-8 byte order mark (the bytes EF"
                   " BB BF that an\n    editor or a mail program puts before a text)\n",
                   kExitDiffered, kRepaired},
        DamageCase{"ReWrappedByFoldAt72Columns",
                   [](auto lines) { return joined(folded(lines), "\r\n"); },
                   "Differences (1):\n  lines 2-325: lines of the deck broken in two at a blank"
                   " to fit 72\n    columns (fold -s or a mail program that wraps long lines"
                   " does this)\n",
                   kExitDiffered, refused("lines 2-325")},
        DamageCase{"JoinedByAFlowedDecoder",
                   [](auto lines) { return joined(flowed(lines), "\r\n"); },
                   "Differences (2):\n  line 4: the lines of 160 cards, A1H to A162H, joined into"
                   " one\n    (decoding format=flowed joins a line that ends in a blank with the"
                   "\n    next)\n  line 5: the empty line after the cards is missing before this"
                   " line\n",
                   kExitDiffered, refused("lines 4-5")},
        DamageCase{"InAMailWithItsHeadersAndASignature",
                   [](auto lines) {
                     return "From: one@example.org\r\nSubject: our deck\r\n\r\n" +
                            joined(lines, "\r\n") + "-- \r\none\r\n";
                   },
                   "Differences (2):\n  lines 1-3 stand before the deck (mail headers or a"
                   " reply's own lines)\n  lines 172-173 stand after the deck (mail headers or a"
                   " reply's own\n    lines)\n",
                   kExitDiffered, kRepaired},
        // Each card line ends in a blank, which format=flowed reads as a soft line break: the
        // card lines become one paragraph, wrapped anew at 72 columns.
        DamageCase{"CardLinesJoinedAndRewrapped", edited([](auto& lines) {
                     std::string paragraph;
                     for (int i = 3; i < 163; ++i) paragraph += stripped(lines[i]) + " ";
                     std::vector<std::string> wrapped;
                     std::string row;
                     std::size_t start = 0;
                     while (start < paragraph.size()) {
                       std::size_t end = std::min(paragraph.size(), start + 72);
                       if (end < paragraph.size()) end = paragraph.rfind(' ', end) + 1;
                       row = paragraph.substr(start, end - start);
                       wrapped.push_back(stripped(row));
                       start = end;
                     }
                     lines.erase(lines.begin() + 3, lines.begin() + 163);
                     lines.insert(lines.begin() + 3, wrapped.begin(), wrapped.end());
                   }),
                   "Differences (1):\n  lines 4-178: card lines joined and re-wrapped, so that"
                   " card numbers\n    stand beside other positions (a flowed reply does"
                   " this)\n",
                   kExitDiffered, refused("lines 4-178")}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    HandEdits, CheckerDamage,
    ::testing::Values(
        DamageCase{"PositionChanged",
                   edited([](auto& lines) { lines[3] = "281" + lines[3].substr(3); }),
                   "Differences (1):\n  line 4: card A1H stands at position 281; the deck has it"
                   " at 280\n",
                   kExitDiffered, refused("line 4")},
        DamageCase{"TwoPositionsSwapped", edited([](auto& lines) {
                     std::string first = lines[3].substr(0, 3);
                     lines[3] = lines[4].substr(0, 3) + lines[3].substr(3);
                     lines[4] = first + lines[4].substr(3);
                   }),
                   "Differences (2):\n  line 4: card A1H stands at position 339; the deck has it"
                   " at 280\n  line 5: card A2H stands at position 280; the deck has it at 339\n",
                   kExitDiffered, refused("lines 4-5")},
        DamageCase{"CardTextChanged", edited([](auto& lines) { lines[3].replace(35, 2, "-6"); }),
                   "Differences (1):\n  line 4: the line of card A1H changed at column 36:"
                   " expected\n    \"...       6  (  1  1  1...\", found \"...      -6  (  1"
                   "  1  1...\"\n",
                   kExitDiffered, refused("line 4")},
        DamageCase{"CardLineAdded",
                   edited([](auto& lines) { lines.insert(lines.begin() + 50, "999 Fire 9/99"); }),
                   "Differences (1):\n  line 51: a card line added inside the deck: \"999 Fire"
                   " 9/99\"\n",
                   kExitDiffered, refused("line 51")},
        DamageCase{"CardLineDoubled",
                   edited([](auto& lines) { lines.insert(lines.begin() + 20, lines[19]); }),
                   "Differences (1):\n  line 21: the line of card A18H is doubled (first on line"
                   " 20)\n",
                   kExitDiffered, refused("line 21")},
        DamageCase{"CardLinesOutOfOrder",
                   edited([](auto& lines) { std::swap(lines[30], lines[31]); }),
                   "Differences (1):\n  line 31: the line of card A30H is out of order\n",
                   kExitDiffered, refused("line 31")},
        DamageCase{"ColumnHeaderChanged",
                   edited([](auto& lines) { lines[1].replace(4, 4, "Kind"); }),
                   "Differences (1):\n  line 2: the column header changed at column 5: expected"
                   "\n    \"PN  Type            ...\", found \"PN  Kind            ...\"\n",
                   kExitDiffered, refused("line 2")},
        DamageCase{"RuleLineGone", edited([](auto& lines) { lines.erase(lines.begin() + 2); }),
                   "Differences (1):\n  line 3: the rule line is missing before this line\n",
                   kExitDiffered, refused("line 3")},
        DamageCase{"MagicLineChanged", edited([](auto& lines) { lines[164] = "xxCoTkDeCkyy"; }),
                   "Differences (1):\n  line 165: the line CoTkDeCk changed at column 1:"
                   " expected \"CoTkDeCk\",\n    found \"xxCoTkDeCkyy\"\n",
                   kExitDiffered, refused("line 165")},
        DamageCase{"FileNameLineChanged",
                   edited([](auto& lines) { lines[166] = "File Name = GAME1.DEK"; }),
                   "Differences (1):\n  line 167: the File Name line changed at column 13:"
                   " expected\n    \"...ame =   GAME1.DEK\", found \"...ame = GAME1.DEK\"\n",
                   kExitDiffered, refused("line 167")},
        DamageCase{"NumberLineChanged", edited([](auto& lines) { lines[167] = "Number = 1.0"; }),
                   "Differences (1):\n  line 168: the Number line changed at column 10:"
                   " expected\n    \"...ber =       1 \", found \"...ber = 1.0\"\n",
                   kExitDiffered, refused("line 168")},
        DamageCase{"TextLineAdded",
                   edited([](auto& lines) { lines.insert(lines.begin() + 100, "my card!"); }),
                   "Differences (1):\n  line 101: a line added inside the deck: \"my card!\"\n",
                   kExitDiffered, refused("line 101")},
        DamageCase{"EmptyLineAdded",
                   edited([](auto& lines) { lines.insert(lines.begin() + 100, ""); }),
                   "Differences (1):\n  line 101: an empty line added inside the deck\n",
                   kExitDiffered, refused("line 101")},
        DamageCase{"NulByte", edited([](auto& lines) { lines[9].insert(20, 1, '\0'); }),
                   "Differences (1):\n  line 10 holds NUL bytes, which tkdkview and tkdkdel"
                   " skip\n",
                   kExitDiffered, refused("line 10")},
        // A CR alone ends a line for the readers, so they see the card line as two.
        DamageCase{"CarriageReturnInsideALine",
                   edited([](auto& lines) { lines[9].insert(30, "\r"); }),
                   "Differences (1):\n  line 10: a CR inside the line of card A8H breaks it in"
                   " two, so that\n    tkdkview and tkdkdel read two lines there\n",
                   kExitDiffered, refused("lines 10-11")},
        // The readers stop at a Ctrl-Z: a deletion would write the deck without the lines after
        // it, its File Name and Number lines among them.
        DamageCase{"CtrlZInsideTheDeck", edited([](auto& lines) { lines[164] += "\x1a"; }),
                   "Differences (2):\n  line 165: the line CoTkDeCk changed at column 9: expected"
                   " \"...TkDeCk\",\n    found \"...TkDeCk^Z\"\n  line 165: a Ctrl-Z, where"
                   " tkdkview and tkdkdel stop reading, so that a\n    deletion drops every line"
                   " after it\n",
                   kExitDiffered, refused("line 165")},
        DamageCase{"CtrlZAtTheEnd", [](auto lines) { return joined(lines, "\r\n") + "\x1a"; },
                   "Differences (1):\n  line 168: a Ctrl-Z ends the text here; nothing after it"
                   " is read\n",
                   kExitDiffered, refused("line 168")},
        // A hand edit among mail damage still stops the repair.
        DamageCase{"QuotedWithAPositionChanged", edited([](auto& lines) {
                     lines[3] = "281" + lines[3].substr(3);
                     for (auto& line : lines) line = "> " + line;
                   }),
                   "Differences (2):\n  every line of the deck is quoted with \">\" (a reply"
                   " does this), so\n    tkdkview and tkdkdel find no card line in it\n  line 4:"
                   " card A1H stands at position 281; the deck has it at 280\n",
                   kExitDiffered, refused("line 4")}),
    [](const auto& test) { return std::string(test.param.name); });

// The cards played are listed by position, whatever their card numbers: A36H lies at 201,
// before A1H at 280.
TEST(Checker, CardsPlayedAreListedInPositionOrder) {
  TempFolder folder;
  folder.write("PLAYED.DEK", without_cards(generated_deck(), {"A1H", "A36H"}));

  RunResult result = check(folder, {"PLAYED.DEK"});

  EXPECT_EQ(result.output, header("PLAYED.DEK") +
                               "Cards played (2), in position order:\n  201 A36H\n  280 A1H\n" +
                               passes("PLAYED.DEK"));
  EXPECT_EQ(result.status, kExitPassed);
}

// Only the first differences are listed, and the rest counted; the repair names every line.
TEST(Checker, ManyDifferencesAreCountedPastTheListedOnes) {
  TempFolder folder;
  std::vector<std::string> lines = lines_of(played_deck());
  lines.insert(lines.begin() + 100, 250, "");
  folder.write("MANY.DEK", joined(lines, "\r\n"));
  std::string listed;
  for (int line = 101; line <= 200; ++line) {
    listed += "  line " + std::to_string(line) + ": an empty line added inside the deck\n";
  }
  const std::string report =
      header("MANY.DEK") + kPlayed + "Differences (250):\n" + listed + "  and 150 more\n";

  EXPECT_EQ(check(folder, {"MANY.DEK"}).output, report + fails("MANY.DEK"));
  EXPECT_EQ(check(folder, {"--repair", "MANY.DEK", "NEW.DEK"}).output,
            report + refused("lines 101-350"));
}

TEST(Checker, FilesItCannotCheckExitWithTwo) {
  TempFolder folder;
  folder.write("NOTES.TXT", "one\r\ntwo\r\n");
  // Saved from a mail without decoding: "=" is "=3D", and a blank at a line's end "=20".
  std::string encoded;
  for (const std::string& line : lines_of(played_deck())) {
    std::string text;
    for (char c : line) text += c == '=' ? std::string("=3D") : std::string(1, c);
    if (!text.empty() && text.back() == ' ') text.replace(text.size() - 1, 1, "=20");
    encoded += text + "\r\n";
  }
  folder.write("ENCODED.DEK", encoded);
  // What the viewer and the deleter read ends at the Ctrl-Z, before the deck.
  folder.write("EARLY.DEK", "\x01\x7f\x1a\xfe\r\n" + played_deck());
  std::string no_number = played_deck();
  no_number.replace(no_number.rfind("Number =       1 "), 17, "Number =       0 ");
  folder.write("ZERO.DEK", no_number);
  struct Case {
    std::string file;
    std::string last;
  };
  for (const Case& c : std::vector<Case>{
           {"MISSING.DEK", "MISSING.DEK cannot be checked: it does not exist.\n"},
           {"NOTES.TXT",
            "NOTES.TXT cannot be checked: it is not a deck file (no line holds CoTkDeCk).\n"},
           {"ZERO.DEK", "ZERO.DEK cannot be checked: it has no readable Number line.\n"},
           {"ENCODED.DEK",
            "ENCODED.DEK cannot be checked: it has no readable Number line: it is"
            " quoted-printable text that nobody decoded (\"=3D\" stands for \"=\", \"=20\" for"
            " a blank at a line's end); save the mail's attachment decoded.\n"},
           {"EARLY.DEK",
            "EARLY.DEK cannot be checked: it is not a deck file: its text ends at the Ctrl-Z on"
            " line 1, and no line before it holds CoTkDeCk (a line after it does).\n"},
           {"no/such/folder.dek",
            "no/such/folder.dek cannot be checked: its folder does not"
            " exist.\n"}}) {
    RunResult result = check(folder, {c.file});
    EXPECT_EQ(result.output, c.last) << c.file;
    EXPECT_EQ(result.status, kExitCannotCheck) << c.file;
  }
}

// The start of an honest deck file with nothing after the place where a copy stopped is named
// as a deck cut short, with what to do; a file that is anything else is not.
TEST(Checker, NamesADeckFileCutShort) {
  const std::string deck = played_deck();
  const std::string advice =
      " (a copy stopped part way leaves this, such as tkdkdel's when its window is closed): copy"
      " zolddeck.bak back over it, then remove again the cards that cardnum.del lists.\n";
  auto cut = [&](const std::string& where) {
    return "CUT.DEK cannot be checked: it is the start of a deck file, cut short " + where + advice;
  };
  // Lines 1 to 3 take 161 bytes with their line ends, and each card line 81.
  const std::size_t after_line_13 = 161 + 81 * 10;
  std::string changed = deck;
  changed[161 + 81 * 2 + 10] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
    std::string last;
  };
  const std::vector<Case> cases = {
      {"cut inside a card line", deck.substr(0, 6000), cut("after line 75")},
      {"cut at a line end", deck.substr(0, after_line_13), cut("after line 13")},
      {"cut between a carriage return and its line feed", deck.substr(0, after_line_13 - 1),
       cut("after line 12")},
      {"cut inside the header", deck.substr(0, 20), cut("after line 1")},
      {"cut after the magic line", deck.substr(0, deck.find("CoTkDeCk") + 10),
       cut("after line 165")},
      {"cut inside the Number line's label", deck.substr(0, deck.rfind("Number") + 4),
       cut("after line 167")},
      {"empty", "", cut("before its first line end")},
      {"a card line changed, then cut", changed.substr(0, 6000),
       "CUT.DEK cannot be checked: it is not a deck file (no line holds CoTkDeCk).\n"},
      {"a card line twice, then cut", deck.substr(0, after_line_13) + deck.substr(161, 81),
       "CUT.DEK cannot be checked: it is not a deck file (no line holds CoTkDeCk).\n"},
      {"lines ended by a line feed alone, cut", joined(lines_of(deck), "\n").substr(0, 6000),
       "CUT.DEK cannot be checked: it is not a deck file (no line holds CoTkDeCk).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.write("CUT.DEK", c.bytes);
    RunResult result = check(folder, {"CUT.DEK"});
    EXPECT_EQ(result.output, c.last);
    EXPECT_EQ(result.status, kExitCannotCheck);
  }
}

TEST(Checker, RepairNeverWritesOverAFile) {
  TempFolder folder;
  folder.write("DAMAGED.DEK", joined(lines_of(played_deck()), "\n"));
  folder.write("NEW.DEK", "mine");
  std::filesystem::create_directory(folder.file("FOLDER"));
  for (std::string name : {"NEW.DEK", "FOLDER", "DAMAGED.DEK"}) {
    RunResult result = check(folder, {"--repair", "DAMAGED.DEK", name});
    EXPECT_EQ(result.output, name + " exists already, and a repair never writes over a file.\n");
    EXPECT_EQ(result.status, kExitCannotCheck);
  }
  EXPECT_EQ(folder.read("NEW.DEK"), "mine");
  EXPECT_EQ(folder.read("DAMAGED.DEK"), joined(lines_of(played_deck()), "\n"));

  RunResult missing = check(folder, {"--repair", "MISSING.DEK", "OUT.DEK"});
  EXPECT_EQ(missing.output,
            "MISSING.DEK cannot be checked: it does not exist, so OUT.DEK was not written.\n");
  EXPECT_EQ(missing.status, kExitCannotCheck);
  EXPECT_FALSE(folder.exists("OUT.DEK"));
}

TEST(Checker, TwoPlayersDecksInStepAndOutOfStep) {
  TempFolder folder;
  folder.write("MINE.DEK", played_deck());
  folder.write("YOURS.DEK", joined(lines_of(played_deck()), "\n"));
  folder.write("BEHIND.DEK", without_cards(generated_deck(), {"A5H"}));
  std::string lower = played_deck();
  lower.replace(lower.find("File Name =   GAME1.DEK"), 23, "File Name =   game1.dek");
  folder.write("LOWER.DEK", lower);

  RunResult in_step = check(folder, {"MINE.DEK", "YOURS.DEK"});
  EXPECT_EQ(in_step.output,
            header("MINE.DEK") + kPlayed + header("YOURS.DEK") + kPlayed +
                "Notes (1):\n  every line ends in LF instead of CR LF" + kLineEndsNote +
                "Comparison of MINE.DEK and YOURS.DEK:\n  the same number, the same name and the"
                " same cards played\nMINE.DEK and YOURS.DEK pass and are in step.\n");
  EXPECT_EQ(in_step.status, kExitPassed);

  RunResult behind = check(folder, {"BEHIND.DEK", "MINE.DEK"});
  EXPECT_EQ(behind.output,
            header("BEHIND.DEK", 161) + "Cards played (1), in position order:\n  225 A5H\n" +
                header("MINE.DEK") + kPlayed +
                "Comparison of BEHIND.DEK and MINE.DEK:\n  cards played in MINE.DEK and not in"
                " BEHIND.DEK (1): 250 A122H\nBEHIND.DEK and MINE.DEK both pass, but they are out"
                " of step.\n");
  EXPECT_EQ(behind.status, kExitDiffered);

  // The name's letter case is why the two checksums differ; the decks are still in step.
  RunResult cased = check(folder, {"MINE.DEK", "LOWER.DEK"});
  EXPECT_EQ(cased.output,
            header("MINE.DEK") + kPlayed +
                "LOWER.DEK: Number 1, File Name game1.dek, 160 of 162"
                " cards left\n" +
                kPlayed +
                "Comparison of MINE.DEK and LOWER.DEK:\n  note: the names differ only in letter"
                " case (GAME1.DEK and game1.dek):\n    that is why the checksums differ, and the"
                " decks are still in step\nMINE.DEK and LOWER.DEK pass and are in step.\n");
  EXPECT_EQ(cased.status, kExitPassed);

  // One file under two names proves nothing about the other player.
  for (auto [other, note] :
       {std::pair{"MINE.DEK", " are one file: the comparison says nothing\n    about"},
        std::pair{"./MINE.DEK", " are one file: the comparison says\n    nothing about"}}) {
    RunResult itself = check(folder, {"MINE.DEK", other});
    EXPECT_EQ(itself.output, header("MINE.DEK") + kPlayed + header(other) + kPlayed +
                                 "Comparison of MINE.DEK and " + other +
                                 ":\n  note: MINE.DEK and " + other + note +
                                 " the other player's deck\nMINE.DEK and " + other +
                                 " pass and are in step.\n");
    EXPECT_EQ(itself.status, kExitPassed);
  }

  RunResult gone = check(folder, {"MINE.DEK", "GONE.DEK"});
  EXPECT_EQ(gone.output, header("MINE.DEK") + kPlayed +
                             "MINE.DEK and GONE.DEK cannot be compared: GONE.DEK cannot be"
                             " checked: it does not exist.\n");
  EXPECT_EQ(gone.status, kExitCannotCheck);
}

// A mail program that sends ISO-8859-1 turns the name's UTF-8 into Latin-1: the deck is honest
// for the bytes it holds, and the report gives the name they came from; a repair keeps the
// bytes, and --name takes no name that the mail did not make them of (checker_posix_test.cc
// repairs to the UTF-8 one, with a deck that the real generator made under that name).
TEST(Checker, ANameWhoseCharacterSetAMailProgramChanged) {
  TempFolder folder;
  auto named = [](const std::string& name) {
    std::string deck = played_deck();
    deck.replace(deck.find("File Name =   GAME1.DEK"), 23, "File Name =   " + name);
    return deck;
  };
  const std::string utf8 = named("\xC3\x84\xC3\x96\xC3\x9C.DEK");
  const std::string latin1 = named("\xC4\xD6\xDC.DEK");
  folder.write("SENT.DEK", utf8);
  folder.write("ARRIVED.DEK", latin1);
  const std::string report =
      "ARRIVED.DEK: Number 1, File Name \\xc4\\xd6\\xdc.DEK, 160 of 162 cards left\n" + kPlayed +
      "Notes (1):\n  if a mail program changed the character set, the sender's name was\n"
      "    \xC3\x84\xC3\x96\xC3\x9C.DEK\n";

  RunResult checked = check(folder, {"ARRIVED.DEK"});
  EXPECT_EQ(checked.output, report + passes("ARRIVED.DEK"));
  EXPECT_EQ(checked.status, kExitPassed);

  RunResult kept = check(folder, {"--repair", "ARRIVED.DEK", "KEPT.DEK"});
  EXPECT_EQ(kept.status, kExitPassed);
  EXPECT_EQ(folder.read("KEPT.DEK"), latin1);
  RunResult other = check(folder, {"--repair", "--name", "OTHER.DEK", "ARRIVED.DEK", "NOT.DEK"});
  EXPECT_EQ(other.output, report +
                              "NOT.DEK is not written: no mail program makes the name"
                              " \\xc4\\xd6\\xdc.DEK of OTHER.DEK.\n");
  EXPECT_EQ(other.status, kExitDiffered);
  EXPECT_FALSE(folder.exists("NOT.DEK"));

  RunResult compared = check(folder, {"SENT.DEK", "ARRIVED.DEK"});
  EXPECT_EQ(compared.output,
            "SENT.DEK: Number 1, File Name \xC3\x84\xC3\x96\xC3\x9C.DEK, 160 of 162 cards left\n" +
                kPlayed + report +
                "Comparison of SENT.DEK and ARRIVED.DEK:\n  note: the names differ only in their"
                " character set (\xC3\x84\xC3\x96\xC3\x9C.DEK and\n    \\xc4\\xd6\\xdc.DEK): a mail"
                " program changed it, and the decks are\n    still in step\nSENT.DEK and"
                " ARRIVED.DEK pass and are in step.\n");
  EXPECT_EQ(compared.status, kExitPassed);
}

// A deleter run cut off after its log took the key leaves the card in the deck; a card that
// went from the deck by hand is in the backup and not in the log. Both are notes, looked up in
// the current folder and in the deck file's folder, where the log names the deck without it.
TEST(Checker, DeletionLogAndBackupTellOfCardsThatLeftWithoutTheDeleter) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("play"));
  const std::string deck = "play/" + kDeck;
  folder.write(deck, generated_deck());
  RunOptions in_play;
  in_play.unset = {"COMSPEC"};
  ASSERT_EQ(
      tk::testing::run_program("tkdkdel", folder.file("play"), kDeck + "\n250\ny\nq\n", in_play)
          .status,
      0);
  // The copy back is undone, as if the run had been cut off before it; then A5H goes by hand.
  folder.write(deck, without_cards(generated_deck(), {"A5H"}));

  RunResult result = check(folder, {deck});

  EXPECT_EQ(result.output,
            header(deck, 161) + "Cards played (1), in position order:\n  225 A5H\n" +
                "Notes (2):\n  play/cardnum.del, line 3: 250 (card A122H) is listed as removed"
                " but is\n    still in the deck (a tkdkdel run cut off between its log and its"
                "\n    copy leaves this)\n  play/zolddeck.bak holds card A5H (position 225),"
                " which is gone from\n    the deck and not in play/cardnum.del: it left without"
                " tkdkdel\n" +
                passes(deck));
  EXPECT_EQ(result.status, kExitPassed);
}

TEST(Checker, WrongCommandLinesGiveTheUsageAndTwo) {
  TempFolder folder;
  const std::string usage =
      "Usage: tkdkcheck DECK\n   or: tkdkcheck DECK OTHER\n   or: tkdkcheck --repair [--name NAME] "
      "DECK NEW\n"
      "   or: tkdkcheck --help | --version\nMore: tkdkcheck --help\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "no deck file named"},
           {{"A", "B", "C"}, "at most two deck files are compared"},
           {{"--repair", "A"}, "--repair takes a deck file and the name of a new file"},
           {{"--repair", "A", "B", "C"}, "--repair takes a deck file and the name of a new file"},
           {{"--fix", "A"}, "unknown option --fix"},
           {{"-r", "A", "B"}, "unknown option -r"},
           {{"--name", "X", "A"}, "--name goes with --repair"},
           {{"--repair", "A", "B", "--name"}, "--name takes the name to write"}}) {
    RunResult result = check(folder, c.arguments);
    EXPECT_EQ(result.error_output, "tkdkcheck: " + c.problem + "\n" + usage) << c.problem;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, kExitCannotCheck);
  }
  // After "--", a name that begins with a hyphen is a file.
  RunResult named = check(folder, {"--", "-x.dek"});
  EXPECT_EQ(named.output, "-x.dek cannot be checked: it does not exist.\n");
}

// A reply that quoted the deck leaves a file that the viewer and the deleter accept but find no
// card in: each says so once, after the accepted file, and then every lookup finds nothing.
TEST(Checker, ViewerAndDeleterSayOnceThatAQuotedDeckHasNoCardLine) {
  namespace viewer = tk::viewer::screens;
  namespace deleter = tk::deleter::screens;
  TempFolder folder;
  std::string quoted;
  for (const std::string& line : lines_of(played_deck())) quoted += "> " + line + "\r\n";
  folder.write(kDeck, quoted);

  RunResult viewed = tk::testing::run_program("tkdkview", folder.path(), kDeck + "\ns\n201\n\n");
  EXPECT_EQ(viewed.output, viewer::start_without_cards(kDeck, kDeck, "s") +
                               viewer::first_prompt("201") +
                               "\n201 Not in Deckfile GAME1.DEK.\n\n" +
                               viewer::next_prompt("", true) + viewer::closing());
  EXPECT_EQ(viewed.status, 0);

  RunOptions no_comspec;
  no_comspec.unset = {"COMSPEC"};
  RunResult deleted =
      tk::testing::run_program("tkdkdel", folder.path(), kDeck + "\n201\nq\n", no_comspec);
  EXPECT_EQ(deleted.output, deleter::opening() + deleter::name_prompt(kDeck) +
                                deleter::backed_up_without_cards(kDeck) +
                                deleter::card_prompt("201") + "\n" + deleter::to_zone("201") +
                                "  NOT in Deckfile " + std::string(10, ' ') + kDeck + "\n" +
                                deleter::card_prompt("q") + deleter::closing());
  EXPECT_EQ(deleted.status, 0);
  EXPECT_EQ(folder.read(kDeck), quoted);
}

// Whatever a deck file holds reaches the report, in a pipe as at a terminal, only as visible
// characters: control characters and the characters that reorder or hide text as stand-ins, bytes
// that are not UTF-8 as \xNN, and an excerpt never cut inside a character. The names of the
// File Name lines are shown so too, which keeps two names apart that look alike.
TEST(Checker, HostileBytesOfADeckReachTheReportOnlyAsVisibleCharacters) {
  TempFolder folder;
  std::vector<std::string> lines = lines_of(played_deck());
  const std::string override_mark = "\xe2\x80\xae";  // U+202E RIGHT-TO-LEFT OVERRIDE
  const std::string euro = "\xe2\x82\xac";
  lines[3].insert(4, override_mark);
  // The excerpt of 20 bytes from column 5 on would end inside the euro sign.
  lines[4] = lines[4].substr(0, 10) + "X" + lines[4].substr(11, 12) + euro + lines[4].substr(23);
  lines[5][12] = '\x82';
  lines.insert(lines.begin() + 8, "\x1b]0;pwned\a\x1b[2J");
  folder.write("H2.DEK", joined(lines, "\r\n"));
  RunResult result = check(folder, {"H2.DEK"});
  EXPECT_EQ(result.output,
            "H2.DEK: Number 1, File Name GAME1.DEK, 160 of 162 cards left\n" + kPlayed +
                "Differences (4):\n"
                "  line 4: the line of card A1H changed at column 5: expected\n"
                "    \"280 Move +1         ...\", found \"280 <U+202E>Move +1      ...\"\n"
                "  line 5: the line of card A2H changed at column 11: expected\n"
                "    \"...Move +1             ...\", found \"...Move +X            ...\"\n"
                "  line 6: the line of card A3H changed at column 13: expected\n"
                "    \"...ve +1 - Ford        ...\", found \"...ve +1 \\x82 Ford        ...\"\n"
                "  line 9: a line added inside the deck: \"^[]0;pwned^G^[[2J\"\n" +
                fails("H2.DEK"));
  EXPECT_EQ(result.status, kExitDiffered);

  const std::string look_alike = "GAME1\xe2\x80\x8b.DEK";  // with U+200B ZERO WIDTH SPACE
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + look_alike + "\n").status,
            0);
  folder.write(kDeck, generated_deck());
  RunResult compared = check(folder, {kDeck, look_alike});
  const std::string shown = "GAME1<U+200B>.DEK";
  EXPECT_EQ(
      compared.output,
      "GAME1.DEK: Number 1, File Name GAME1.DEK, 162 of 162 cards left\nCards played: none\n" +
          shown + ": Number 1, File Name " + shown +
          ", 162 of 162\n  cards left\nCards played: none\nComparison of GAME1.DEK and " + shown +
          ":\n  the names differ: GAME1.DEK and " + shown + "\nGAME1.DEK and " + shown +
          " both pass, but they are out of step.\n");
  EXPECT_EQ(compared.status, kExitDiffered);
}

// Every name in the suite is UTF-8, the names on the command line too (on Windows they come
// from the wide command line, not in the ANSI code page): an accented name in an accented folder
// is checked, and takes its characters' columns in the report, not its bytes'.
TEST(Checker, AnAccentedNameInAnAccentedFolderIsChecked) {
  TempFolder folder;
  const std::string summer = "\xc3\x89t\xc3\xa9";  // E acute, t, e acute
  const std::string deck = summer + "/Partie-\xc3\xa9t\xc3\xa9.DEK";
  const std::string place = folder.file(summer);
  std::filesystem::create_directory(
      std::filesystem::path(std::u8string(place.begin(), place.end())));
  folder.write(deck, played_deck());
  RunResult result = check(folder, {deck});
  EXPECT_EQ(result.output, header(deck) + kPlayed + passes(deck));
  EXPECT_EQ(result.status, kExitPassed);
}

// The report's last pass, line by line: a terminal gets its own stand-ins, a pipe or a file
// UTF-8 with \xNN for the bytes that are not, and the report's own line ends stay.
TEST(Checker, ReportsReachAnyReaderWithoutControlCharacters) {
  const std::string report =
      "line 4: a line added inside the deck: \"\x1b[2J\x07\xe2\x80\xae\x82\"\nlast\n";
  EXPECT_EQ(shown_report(report, ScreenKind::kUtf8Text),
            "line 4: a line added inside the deck: \"^[[2J^G<U+202E>\\x82\"\nlast\n");
  EXPECT_EQ(shown_report(report, ScreenKind::kUtf8Terminal),
            "line 4: a line added inside the deck: \"^[[2J^G<U+202E>\xc3\xa9\"\nlast\n");
  EXPECT_EQ(shown_report(report, ScreenKind::kTerminal),
            "line 4: a line added inside the deck: \"^[[2J^G\xe2M-^@\xaeM-^B\"\nlast\n");
  EXPECT_EQ(shown_report("no line end", ScreenKind::kUtf8Terminal), "no line end");
}

}  // namespace
}  // namespace tk::checker
