// tkdkcheck where only POSIX has the means to try it, or says what only POSIX says: a repair
// through a link that points nowhere, a kill after each call of the file system that a repair
// makes, the deleter's limit on a name's length here, file names that hold control characters,
// blanks at their ends, a CR or a Ctrl-Z, links, and a standard output closed at the start.
#include <signal.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/checker.h"
#include "checker/deck_check.h"
#include "common/console/console.h"
#include "common/deck/catalogue.h"
#include "common/deck/deck_file.h"
#include "common/deck/shuffle.h"
#include "tests/deck_lines.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"

namespace tk::checker {
namespace {

using tk::testing::FakeConsoleIo;
using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

// The generator's deck for the number 1 as a mail program passes it on: lines ended by a line
// feed alone, which a repair undoes.
std::string mailed_deck() {
  TempFolder folder;
  EXPECT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  std::string lines;
  for (const std::string& line : tk::testing::lines_of(folder.read("GAME1.DEK"))) {
    lines += line + "\n";
  }
  return lines;
}

// NEW is put in place whole by a move that replaces nothing, after its bytes are on the disk:
// stopped after any call of the file system, the repair leaves NEW absent or whole, and where
// it is absent the same repair made again writes it.
TEST(CheckerPosix, RepairKilledAfterAnyCallLeavesNewAbsentOrWhole) {
  const std::string mailed = mailed_deck();
  RunOptions options;
  options.arguments = {"--repair", "MAILED.DEK", "NEW.DEK"};
  TempFolder clean;
  clean.write("MAILED.DEK", mailed);
  ASSERT_EQ(tk::testing::run_program("tkdkcheck", clean.path(), "", options).status, kExitPassed);
  const std::string whole = clean.read("NEW.DEK");
  std::filesystem::remove(clean.file("NEW.DEK"));
  long calls = tk::testing::count_calls("fs", "*", "tkdkcheck", clean.path(), "", options);
  ASSERT_GT(calls, 10);

  int absent = 0;
  int present = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed after call " + std::to_string(n) + " of " + std::to_string(calls));
    TempFolder folder;
    folder.write("MAILED.DEK", mailed);
    RunOptions killed = options;
    killed.fault = "fs * " + std::to_string(n) + " kill";
    RunResult run = tk::testing::run_program("tkdkcheck", folder.path(), "", killed);
    EXPECT_EQ(run.status, 128 + SIGKILL);
    EXPECT_EQ(folder.read("MAILED.DEK"), mailed);
    if (folder.exists("NEW.DEK")) {
      ++present;
      EXPECT_EQ(folder.read("NEW.DEK"), whole);
      continue;
    }
    ++absent;
    RunResult again = tk::testing::run_program("tkdkcheck", folder.path(), "", options);
    EXPECT_EQ(again.status, kExitPassed) << again.output;
    EXPECT_EQ(folder.read("NEW.DEK"), whole);
  }
  // Both outcomes occur: the kills came before the move and after it.
  EXPECT_GT(absent, 0);
  EXPECT_GT(present, 0);
}

// A flush that fails may have left NEW's bytes off the disk: NEW is not made, the failure is
// told, and the file written beside it is gone.
TEST(CheckerPosix, RepairWhoseFlushFailsMakesNoNew) {
  TempFolder folder;
  folder.write("MAILED.DEK", mailed_deck());
  RunOptions options;
  options.arguments = {"--repair", "MAILED.DEK", "NEW.DEK"};
  options.fault = "flush .tkdkcheck-* 1 EIO";
  RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);
  EXPECT_EQ(result.status, kExitCannotCheck);
  const std::string last = "NEW.DEK cannot be written: Device I/O error.\n";
  ASSERT_GE(result.output.size(), last.size());
  EXPECT_EQ(result.output.substr(result.output.size() - last.size()), last);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"MAILED.DEK"});
}

// Writing through the link would make a file where it points; the repair writes nothing at all.
TEST(CheckerPosix, RepairNeverWritesThroughALinkThatPointsNowhere) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  std::string lines;
  for (const std::string& line : tk::testing::lines_of(folder.read("GAME1.DEK"))) {
    lines += line + "\n";
  }
  folder.write("MAILED.DEK", lines);
  std::filesystem::create_symlink("nowhere", folder.file("LINK"));
  RunOptions options;
  options.arguments = {"--repair", "MAILED.DEK", "LINK"};

  RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);

  EXPECT_EQ(result.output, "LINK exists already, and a repair never writes over a file.\n");
  EXPECT_EQ(result.status, kExitCannotCheck);
  EXPECT_FALSE(folder.exists("nowhere"));
  EXPECT_EQ(folder.read("MAILED.DEK"), lines);
}

// A deck file made by the generator under a name longer than the deleter's copy commands carry
// passes, and its report says, right after the deck is made, that the deleter will refuse it.
TEST(CheckerPosix, SaysWhenTheDeleterRefusesTheDecksName) {
  struct Case {
    std::string name;
    std::string notes;
  };
  const Case cases[] = {
      {std::string(102, 'D') + ".DEK", ""},
      {std::string(112, 'D') + ".DEK",
       "Notes (1):\n"
       "  tkdkdel refuses this name: The deck file's name has 116 characters;\n"
       "    the deleter can copy names of up to 106. Give the file a shorter\n"
       "    name.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    TempFolder folder;
    ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + c.name + "\n").status, 0);
    RunOptions options;
    options.arguments = {c.name};

    RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);

    EXPECT_EQ(result.output, c.name + ":\n  Number 1, File Name\n  " + c.name +
                                 ",\n  162 of 162 cards left\nCards played: none\n" + c.notes +
                                 c.name +
                                 " passes: the deck of the number 1 less the cards played.\n");
    EXPECT_EQ(result.status, kExitPassed);
  }
}

// A name is shown as every other text from outside: its line feed no longer breaks the outcome's
// one line, nor does its Escape reach whoever reads the report.
TEST(CheckerPosix, NamesWithControlCharactersKeepTheReportsLines) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  const std::string name = "H2\x1b]0;pwned\a\nX.DEK";
  const std::string shown = "H2^[]0;pwned^G^JX.DEK";
  folder.write(name, folder.read("GAME1.DEK"));
  auto check = [&folder](std::vector<std::string> arguments) {
    RunOptions options;
    options.arguments = std::move(arguments);
    return tk::testing::run_program("tkdkcheck", folder.path(), "", options);
  };

  const std::string header = ": Number 1, File Name GAME1.DEK, 162 of 162 cards";
  RunResult checked = check({name});
  EXPECT_EQ(checked.output, shown + header + "\n  left\nCards played: none\n" + shown +
                                " passes: the deck of the number 1 less the cards played.\n");
  EXPECT_EQ(checked.status, kExitPassed);

  RunResult compared = check({"GAME1.DEK", name});
  EXPECT_EQ(compared.output, "GAME1.DEK" + header + " left\nCards played: none\n" + shown + header +
                                 "\n  left\nCards played: none\nComparison of GAME1.DEK and " +
                                 shown +
                                 ":\n  the same number, the same name and the same cards played\n"
                                 "GAME1.DEK and " +
                                 shown + " pass and are in step.\n");

  // The command that the report gives for a sealed game's deck file names it as the rest does.
  std::string sealed = folder.read("GAME1.DEK");
  sealed.replace(sealed.rfind("Number =       1 "), 17,
                 "Number =      sealed 000102030405060708090a0b0c0d0e0f");
  folder.write(name, sealed);
  EXPECT_EQ(check({name}).output, shown +
                                      " cannot be checked: it is the deck file of a sealed game,"
                                      " which tkdkseal checks (tkdkseal show " +
                                      shown + ").\n");
  folder.write(name, folder.read("GAME1.DEK"));

  RunResult repaired = check({"--repair", "GAME1.DEK", "NEW\x1b[2J\n.DEK"});
  EXPECT_EQ(repaired.output, "GAME1.DEK" + header +
                                 " left\nCards played: none\nNEW^[[2J^J.DEK is written: the deck"
                                 " of the number 1 less the cards played.\n");
  EXPECT_EQ(folder.read("NEW\x1b[2J\n.DEK"), folder.read("GAME1.DEK"));
  EXPECT_EQ(repaired.status, kExitPassed);

  RunResult unknown = check({"-\x1b[2J"});
  EXPECT_EQ(unknown.error_output.substr(0, unknown.error_output.find('\n')),
            "tkdkcheck: unknown option -^[[2J");
}

RunResult check(const TempFolder& folder, const std::vector<std::string>& arguments) {
  RunOptions options;
  options.arguments = arguments;
  return tk::testing::run_program("tkdkcheck", folder.path(), "", options);
}

// The report on the unplayed deck of the number 1 and `name` in `file`, without its last line.
std::string unplayed(const std::string& file, const std::string& name) {
  return file + ": Number 1, File Name " + name + ", 162 of 162 cards left\nCards played: none\n";
}

std::string passed(const std::string& file, const std::string& name) {
  return unplayed(file, name) + file + " passes: the deck of the number 1 less the cards played.\n";
}

// The name the player typed is the name the deck file holds, blanks at its ends and a CR in it
// included: the real generator's deck passes, two copies are in step, and a copy whose blanks
// a mail program stripped is repaired to the exact bytes once --name gives the name.
TEST(CheckerPosix, NamesTypedWithBlanksAtTheirEndsOrWithACrReadBackWhole) {
  struct Case {
    std::string typed;
    std::string name;
    std::string shown;  // as the report shows it
  };
  for (const Case& c : std::vector<Case>{{"\"GAME1.DEK  \"", "GAME1.DEK  ", "GAME1.DEK  "},
                                         {"\"  GAME1.DEK\"", "  GAME1.DEK", "  GAME1.DEK"},
                                         {"\"GAME1.DEK \"", "GAME1.DEK ", "GAME1.DEK "},
                                         {"\" \"", " ", " "},
                                         {"AB\rCD", "AB\rCD", "AB^MCD"}}) {
    TempFolder folder;
    ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + c.typed + "\n").status, 0);
    const std::string deck = folder.read(c.name);

    RunResult result = check(folder, {c.name});
    EXPECT_EQ(result.output, passed(c.shown, c.shown)) << c.typed;
    EXPECT_EQ(result.status, kExitPassed) << c.typed;

    folder.write("COPY.DEK", deck);
    RunResult compared = check(folder, {c.name, "COPY.DEK"});
    EXPECT_EQ(compared.output.substr(compared.output.rfind('\n', compared.output.size() - 2) + 1),
              c.shown + " and COPY.DEK pass and are in step.\n")
        << c.typed;
    EXPECT_EQ(compared.status, kExitPassed) << c.typed;

    std::string stripped;
    for (std::string line : tk::testing::lines_of(deck)) {
      stripped += line.substr(0, line.find_last_not_of(' ') + 1) + "\r\n";
    }
    folder.write("STRIPPED.DEK", stripped);
    RunResult repaired = check(folder, {"--repair", "--name", c.name, "STRIPPED.DEK", "NEW.DEK"});
    EXPECT_EQ(repaired.status, kExitPassed) << c.typed << repaired.output;
    EXPECT_EQ(folder.read("NEW.DEK"), deck) << c.typed;
  }
}

// A deck the real generator made for a UTF-8 name and a mail program turned into Latin-1 is
// repaired, with --name, to the generator's exact file.
TEST(CheckerPosix, RepairWithTheNameAMailProgramChangedGivesTheSendersDeck) {
  TempFolder folder;
  const std::string name = "\xC3\x84\xC3\x96\xC3\x9C.DEK";
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + name + "\n").status, 0);
  const std::string sent = folder.read(name);
  std::string arrived = sent;
  arrived.replace(arrived.find(name), name.size(), "\xC4\xD6\xDC.DEK");
  folder.write("ARRIVED.DEK", arrived);

  RunResult result = check(folder, {"--repair", "--name", name, "ARRIVED.DEK", "NEW.DEK"});

  EXPECT_EQ(result.output,
            "ARRIVED.DEK: Number 1, File Name \\xc4\\xd6\\xdc.DEK, 162 of 162 cards"
            " left\nCards played: none\nNotes (1):\n  if a mail program changed"
            " the character set, the sender's name was\n    " +
                name +
                "\nNEW.DEK is written: the deck of the number 1 less the cards"
                " played.\n");
  EXPECT_EQ(result.status, kExitPassed);
  EXPECT_EQ(folder.read("NEW.DEK"), sent);
}

// The same file under another name, through a link or a hard link, is one file: the comparison
// says so.
TEST(CheckerPosix, ADeckComparedWithItselfThroughLinksIsOneFile) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  std::filesystem::create_symlink("GAME1.DEK", folder.file("LINK.DEK"));
  std::filesystem::create_hard_link(folder.file("GAME1.DEK"), folder.file("HARD.DEK"));

  RunResult result = check(folder, {"HARD.DEK", "LINK.DEK"});

  EXPECT_EQ(result.output, unplayed("HARD.DEK", "GAME1.DEK") + unplayed("LINK.DEK", "GAME1.DEK") +
                               "Comparison of HARD.DEK and LINK.DEK:\n  note: HARD.DEK and LINK.DEK"
                               " are one file: the comparison says nothing\n    about the other"
                               " player's deck\nHARD.DEK and LINK.DEK pass and are in step.\n");
  EXPECT_EQ(result.status, kExitPassed);
}

// A report that never reaches its reader proves nothing: with standard output closed, as with
// a full disk, the exit status is 2.
TEST(CheckerPosix, AReportThatCannotBeWrittenIsExitTwo) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  for (std::string redirect : {">&-", ">/dev/full"}) {
    std::string command = "cd '" + folder.path() + "' && '" +
                          tk::testing::program_path("tkdkcheck") + "' GAME1.DEK " + redirect +
                          " 2>error.txt";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << redirect;
    EXPECT_EQ(WEXITSTATUS(status), kExitCannotCheck) << redirect;
    EXPECT_EQ(folder.read("error.txt"), "tkdkcheck: cannot write to standard output\n") << redirect;
  }
}

// The bytes of `text` with every byte outside printable ASCII as \xNN, for a failure message.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      const char* digits = "0123456789abcdef";
      out += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
  }
  return out;
}

// Changes the current folder for the life of the object.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// The rule the checker stands on: every deck file that the generator's writer makes passes,
// whatever name and number it was made for. Names with blanks at their ends, quotes, UTF-8 and
// Latin-1 bytes, control characters, a CR or a Ctrl-Z, lines of the deck's own, the longest a
// file name can be, and random ones; numbers in every form the number text takes, and random.
TEST(CheckerPosix, EveryDeckTheGeneratorsWriterMakesPasses) {
  std::vector<std::string> names = {"GAME1.DEK",
                                    "  GAME1.DEK",
                                    "GAME1.DEK  ",
                                    "GAME1.DEK ",
                                    " ",
                                    "   ",
                                    "\"",
                                    "a \"b\", c\"",
                                    "\xC3\x84\xC3\x96\xC3\x9C.DEK",
                                    "\xC4\xD6\xDC.DEK",
                                    "A\x01"
                                    "B",
                                    "A\tB",
                                    "\x1b[2J",
                                    "AB\rCD",
                                    "\rX",
                                    "X\r",
                                    "A\r\rB",
                                    " \r ",
                                    "X\rNumber =       1 ",
                                    "X\r\x1a\r",
                                    "CoTkDeCk",
                                    "File Name =   Y",
                                    "Number =       2 ",
                                    "A\x1a"
                                    "B",
                                    "> X",
                                    ">",
                                    "201",
                                    "A5H ",
                                    std::string(255, 'n'),
                                    std::string(254, ' ') + "x"};
  std::mt19937 random(23);
  for (int i = 0; i < 60; ++i) {
    std::string name;
    std::size_t length = 1 + random() % 40;
    while (name.size() < length) {
      char byte = static_cast<char>(1 + random() % 255);
      if (byte != '\n' && byte != '/') name += byte;
    }
    if (name != "." && name != "..") names.push_back(name);
  }
  std::vector<double> seeds = {1,      -1,      32768,    -32768, 1.5,       -2.5,
                               .125,   0.1,     1234,     12013,  12345.678, 1.5e-17,
                               -3e-30, 1.0 / 3, 32767.99, 2e-5,   -0.000123, 99999.0 / 7};
  for (int i = 0; i < 60; ++i) {
    seeds.push_back(std::uniform_real_distribution<double>(-32768, 32768)(random));
    seeds.push_back(
        std::ldexp(1.0 + static_cast<double>(random() % 1000), -static_cast<int>(random() % 120)));
  }

  TempFolder folder;
  InFolder in_folder(folder.path());
  for (std::size_t i = 0; i < std::max(names.size(), seeds.size()) * 2; ++i) {
    const std::string& name = names[i % names.size()];
    // The generator shuffles with the number that its text stands for, as it records it.
    double seed = recorded_seed(seeds[(i * 7) % seeds.size()]);
    if (!is_seed(seed)) continue;
    FakeConsoleIo io;
    Console console(io);
    write_deck_file(console, name, seed, position_numbers(shuffled_deck(seed)), catalogue());
    const std::string written = folder.read(name);

    DeckReport report = check_deck_file(name);
    std::ostringstream seed_text;
    seed_text.precision(17);
    seed_text << seed;
    std::string what = "name \"" + escaped(name) + "\", seed " + seed_text.str();
    EXPECT_EQ(report.verdict, Verdict::kPasses) << what << ": " << report.cannot_check;
    EXPECT_EQ(report.name, name) << what;
    EXPECT_TRUE(report.played.empty()) << what;
    for (const Finding& finding : report.differences) ADD_FAILURE() << what << ": " << finding.text;
    // A note tells only of a name whose bytes may be Latin-1, or that holds a Ctrl-Z.
    for (const Finding& finding : report.notes) {
      bool latin1 = finding.text.rfind("if a mail program changed the character set", 0) == 0 &&
                    is_not_utf8(name);
      bool end_mark = finding.text.find("a Ctrl-Z") != std::string::npos &&
                      name.find('\x1a') != std::string::npos;
      EXPECT_TRUE(latin1 || end_mark) << what << ": " << finding.text;
    }
    EXPECT_EQ(clean_deck_bytes(report), written) << what;
    std::filesystem::remove(name);
  }
}

}  // namespace
}  // namespace tk::checker
