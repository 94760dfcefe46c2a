// The deleter's tests that need POSIX: shell scripts as the interpreter, signals, permission bits
// and other users, links, and programs answered step by step.

#include "deleter/deleter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/deck/deck_file.h"
#include "deleter/deleter_test_runs.h"
#include "tests/deck_lines.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::deleter {
namespace {

using tk::testing::lines_of;
using tk::testing::program_path;
using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;
using tk::testing::without_cards;

using namespace screens;
using tk::testing::on_screen;
using tk::testing::stop_report;
using tk::testing::words_line;

// Started by a parent that ignores SIGCHLD, the deleter can still wait for its interpreter.
TEST_F(DeleterRun, ParentThatIgnoresChildSignalsChangesNothing) {
  RunOptions options;
  options.unset = {"COMSPEC"};
  options.ignore_child_signal = true;
  RunResult result =
      tk::testing::run_program("tkdkdel", folder_.path(), "mydeck.dek\na5h\ny\nq\n", options);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                                   card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"A5H"}));
}

// In a sticky folder that anyone may write, another user has planted zolddeck.bak as a link to
// a file of the player's: the backup refuses to write through it (70), and no file changes.
TEST_F(DeleterRun, BackupLinkPlantedInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link owned by another user needs root";
  constexpr unsigned kUser = tk::testing::kUnprivilegedId;
  TempFolder base;
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(base.file("mine").c_str(), 0755), 0);
  base.write("mine/notes.txt", "notes\n");
  ASSERT_EQ(mkdir(base.file("shared").c_str(), 0755), 0);
  ASSERT_EQ(chmod(base.file("shared").c_str(), 01777), 0);
  base.write("shared/mydeck.dek", deck_);
  ASSERT_EQ(symlink("../mine/notes.txt", base.file("shared/zolddeck.bak").c_str()), 0);
  for (const char* name : {"mine", "mine/notes.txt", "shared/mydeck.dek"}) {
    ASSERT_EQ(lchown(base.file(name).c_str(), kUser, kUser), 0);
  }
  ASSERT_EQ(lchown(base.file("shared/zolddeck.bak").c_str(), kUser - 1, kUser - 1), 0);
  RunOptions options;
  options.unset = {"COMSPEC"};
  options.unprivileged = true;
  RunResult result =
      tk::testing::run_program("tkdkdel", base.file("shared"), "mydeck.dek\na5h\ny\nq\n", options);
  EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(70));
  EXPECT_EQ(result.error_output,
            "Permission denied - zolddeck.bak\n" + words_line(kPermissionDenied));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(base.read("mine/notes.txt"), "notes\n");
  EXPECT_EQ(base.read("shared/mydeck.dek"), deck_);
  EXPECT_FALSE(base.exists("shared/cardnum.del"));
}

struct InterpreterFailure {
  std::string body;  // the interpreter script
  int code;          // the number reported
};

void PrintTo(const InterpreterFailure& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.body);
}

class FailedBackup : public DeleterRun, public ::testing::WithParamInterface<InterpreterFailure> {};

// A backup that fails stops the deleter before the deletion log is started or any card asked.
TEST_P(FailedBackup, StopsBeforeTheLoop) {
  const InterpreterFailure& c = GetParam();
  make_script(folder_, "failing", c.body);
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\n", folder_.file("failing"));
  EXPECT_EQ(result.output,
            opening() + name_prompt("mydeck.dek") + "Cannot copy\n" + stop_report(c.code));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_FALSE(folder_.exists("cardnum.del"));
  EXPECT_FALSE(folder_.exists(std::string(kTemporaryDeckFile)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedBackup,
    ::testing::Values(InterpreterFailure{"echo 'Cannot copy'\nexit 70\n", 70},
                      // A missing file reported by the interpreter is no missing deck file.
                      InterpreterFailure{"echo 'Cannot copy'\nexit 53\n", 53},
                      InterpreterFailure{"echo 'Cannot copy'\nexit 1\n", 57},
                      // A signal's number is no error number, whatever the table holds for it.
                      InterpreterFailure{"echo 'Cannot copy'\nkill -KILL $$\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nulimit -c 0\nkill -ABRT $$\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nulimit -c 0\nkill -BUS $$\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nkill -ALRM $$\n", 57},
                      // An interpreter that says it copied is believed only when the backup
                      // holds the deck file's bytes.
                      InterpreterFailure{"echo 'Cannot copy'\nexit 0\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nprintf 'x' >zolddeck.bak\n", 57}));

// The plainest of them: an interpreter that exits 0 and copies nothing.
TEST_F(DeleterRun, InterpreterThatOnlySaysItCopiedStopsBeforeTheLoop) {
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\nq\n", "/bin/true");
  EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(57));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_FALSE(folder_.exists("zolddeck.bak"));
  EXPECT_FALSE(folder_.exists("cardnum.del"));
}

// A write-protected deck file: the real interpreter refuses the copy-back, and the deleter
// reports it and stops with the deck file whole and the key taken out of the log again.
TEST_F(DeleterRun, WriteProtectedDeckFileIsReportedAndKeptWhole) {
  ASSERT_EQ(chmod(folder_.file("mydeck.dek").c_str(), 0444), 0);
  folder_.share_with_unprivileged();
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\nq\n", "", true);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                                   stop_report(70)));
  EXPECT_EQ(result.error_output,
            "Permission denied - mydeck.dek\n" + words_line(kPermissionDenied));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

// An interpreter that cannot be started: COMSPEC is taken as it stands, with no search along
// PATH, and an empty value names no program.
TEST_F(DeleterRun, InterpreterThatCannotStartStopsBeforeTheLoop) {
  for (const std::string comspec : {"", "sh", "/nonexistent/tkcmd"}) {
    RunOptions options;
    options.environment = {"COMSPEC=" + comspec};
    RunResult result =
        tk::testing::run_program("tkdkdel", folder_.path(), "mydeck.dek\nq\n", options);
    EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(5)) << comspec;
    EXPECT_EQ(result.status, 1) << comspec;
    EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
    EXPECT_FALSE(folder_.exists("zolddeck.bak")) << comspec;
    EXPECT_FALSE(folder_.exists("cardnum.del")) << comspec;
  }
}

struct FailedDeletion {
  std::string what;
  std::string before;    // shell lines the interpreter runs first, after recording the command
  std::string input;     // after the deck file name
  std::string middle;    // the transcript after the backup
  std::string removed;   // the position whose card line the deck file lost, or ""
  std::string commands;  // the command texts the interpreter got
  // The keys the deletion log lists afterwards; nothing when it has been made a folder.
  std::optional<std::vector<std::string>> log_keys;
};

void PrintTo(const FailedDeletion& c, std::ostream* out) {
  *out << c.what;
}

class FailedDeletions : public DeleterRun, public ::testing::WithParamInterface<FailedDeletion> {};

// A deletion that fails on its way stops the deleter: the deck file keeps the deletions made
// before it, and the log lists only the cards that are gone.
TEST_P(FailedDeletions, LeaveDeckFileAndLogAsBefore) {
  const FailedDeletion& c = GetParam();
  RunResult result =
      run_deleter(folder_, "mydeck.dek\n" + c.input, recording_interpreter(c.before));
  EXPECT_EQ(result.output, session(c.middle));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, 0, c.removed));
  EXPECT_EQ(folder_.read("commands"), c.commands);
  if (c.log_keys) {
    EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", *c.log_keys));
  } else {
    struct stat log;
    EXPECT_TRUE(stat(folder_.file("cardnum.del").c_str(), &log) == 0 && S_ISDIR(log.st_mode));
  }
}

const std::string kBackupCommand = "copy mydeck.dek zolddeck.bak\n";
const std::string kCopyBackCommand = "copy #Ztktemp.xxx mydeck.dek\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedDeletions,
    ::testing::Values(
        FailedDeletion{
            "the second copy-back fails",
            "if [ \"$(wc -l <commands)\" -ge 3 ]; then echo 'Access denied'; exit 70; fi\n",
            "250\ny\na5h\ny\nq\n",
            card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted + card_prompt("a5h") +
                found("A5H", "MYDECK.DEK", "y") + kClear + "Access denied\n" + stop_report(70),
            "250", kBackupCommand + kCopyBackCommand + kCopyBackCommand,
            std::vector<std::string>{"250"}},
        // The interpreter removes itself after the backup.
        FailedDeletion{
            "the copy-back cannot start", "rm -f \"$0\"\n", "a5h\ny\nq\n",
            card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear + stop_report(5), "",
            kBackupCommand, std::vector<std::string>{}},
        // The copy is made, and the interpreter fails afterwards (as when flushing the folder
        // fails after the rename): the deck file has lost the card, so the log keeps its key.
        FailedDeletion{
            "the copy is made, then the interpreter exits with 57",
            "case \"$2\" in \"copy #Z\"*) '" + program_path("tkcmd") + "' \"$@\"; exit 57;; esac\n",
            "250\ny\nq\n",
            card_prompt("250") + found("250", "MYDECK.DEK", "y") + kClear + "1 file copied.\n" +
                stop_report(57),
            "250", kBackupCommand + kCopyBackCommand, std::vector<std::string>{"250"}},
        FailedDeletion{"the copy is made, then the interpreter is killed",
                       "case \"$2\" in \"copy #Z\"*) '" + program_path("tkcmd") +
                           "' \"$@\"; kill -KILL $$;; esac\n",
                       "201\ny\nq\n",
                       card_prompt("201") + found("201", "MYDECK.DEK", "y") + kClear +
                           "1 file copied.\n" + stop_report(57),
                       "201", kBackupCommand + kCopyBackCommand, std::vector<std::string>{"201"}},
        // An interpreter that exits 0 is believed only when the deck file then holds the
        // temporary deck file's bytes.
        FailedDeletion{
            "the interpreter says it copied, and did not",
            "case \"$2\" in \"copy #Z\"*) exit 0;; esac\n", "a5h\ny\nq\n",
            card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear + stop_report(57), "",
            kBackupCommand + kCopyBackCommand, std::vector<std::string>{}},
        FailedDeletion{
            "the interpreter copies other bytes: the deck file is put back",
            "if [ \"$(wc -l <commands)\" -ge 3 ]; then printf 'x\\r\\n' >mydeck.dek; exit 0; fi\n",
            "250\ny\na5h\ny\nq\n",
            card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted + card_prompt("a5h") +
                found("A5H", "MYDECK.DEK", "y") + kClear +
                "MYDECK.DEK Has Been Put Back as It Was Before This Deletion.\n" + stop_report(57),
            "250", kBackupCommand + kCopyBackCommand + kCopyBackCommand,
            std::vector<std::string>{"250"}},
        FailedDeletion{
            "the copy fails half way: the deck file is put back",
            "case \"$2\" in \"copy #Z\"*) head -c 100 '#Ztktemp.xxx' >mydeck.dek; exit 61;; "
            "esac\n",
            "a5h\ny\nq\n",
            card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                "MYDECK.DEK Has Been Put Back as It Was Before This Deletion.\n" + stop_report(61),
            "", kBackupCommand + kCopyBackCommand, std::vector<std::string>{}},
        // The key cannot be appended: the copy-back never runs.
        FailedDeletion{"the deletion log cannot be written",
                       "case \"$2\" in \"copy #Z\"*) rm -f cardnum.del; mkdir cardnum.del;; esac\n",
                       "250\ny\na5h\ny\nq\n",
                       card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted +
                           card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + stop_report(75),
                       "250", kBackupCommand + kCopyBackCommand, std::nullopt}));

// The deck file disappears after the first deletion: the next search leads to the not-exist
// dialogue, and its "N" starts the whole flow again on another deck file.
TEST_F(DeleterRun, DeckFileRemovedBetweenDeletions) {
  folder_.write("other.dek", deck_);
  RunOptions options;
  options.unset = {"COMSPEC"};
  tk::testing::RunningProgram deleter("tkdkdel", folder_.path(), options);
  const std::string card_question =
      "Enter the Number for the Card You Wish to Delete or Q to Quit: ";
  deleter.answer_at("Please Enter Your Deck File Name: ", "mydeck.dek\n");
  deleter.answer_at(card_question, "250\n");
  deleter.answer_at("Confirm Deletion of the Card (Y or N): ", "y\n");
  deleter.answer_at(card_question, "a5h\n");
  ASSERT_EQ(std::remove(folder_.file("mydeck.dek").c_str()), 0);
  deleter.answer_at("Do You Want to Quit (Y or N): ", "N\n");
  RunResult result = deleter.finish("other.dek\na5h\ny\nq\n");
  EXPECT_EQ(result.output,
            session(card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted +
                    card_prompt("a5h") + does_not_exist("MYDECK.DEK", "N") +
                    name_prompt("other.dek") + backed_up("OTHER.DEK") + card_prompt("a5h") +
                    found("A5H", "OTHER.DEK", "y") + kDeleted + card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(folder_.exists("mydeck.dek"));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("other.dek"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("other.dek", {"A5H"}));
}

// The interpreter leaves a folder where the deck file was: the deleter cannot put the deck file
// back, and names the files that hold it before and after the deletion.
TEST_F(DeleterRun, DeckFileThatCannotBePutBackIsNamedWithItsCopies) {
  std::string interpreter = recording_interpreter(
      "case \"$2\" in \"copy #Z\"*) rm mydeck.dek; mkdir mydeck.dek; exit 0;; esac\n");
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\nq\n", interpreter);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                                   "MYDECK.DEK Could Not Be Put Back.\n"
                                   "ZOLDDECK.BAK Holds the Deck as It Was at the Start of This "
                                   "Run,\n"
                                   "CARDNUM.DEL Lists the Cards Removed Since,\n"
                                   "#Ztktemp.xxx Holds It as It Is After This Deletion.\n" +
                                   stop_report(57)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("#Ztktemp.xxx"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

const std::string kCardQuestion = "Enter the Number for the Card You Wish to Delete or Q to Quit: ";
const std::string kConfirmQuestion = "Confirm Deletion of the Card (Y or N): ";

// Runs the deleter on mydeck.dek up to the confirmation of `key`, with the real tkcmd.
void run_to_confirmation(tk::testing::RunningProgram& deleter, const std::string& key) {
  deleter.answer_at("Please Enter Your Deck File Name: ", "mydeck.dek\n");
  deleter.answer_at(kCardQuestion, key + "\n");
  deleter.answer_at(kConfirmQuestion, "y\n");
}

RunOptions with_tkcmd() {
  RunOptions options;
  options.unset = {"COMSPEC"};
  return options;
}

// The deck file is edited in place, or replaced by another, while the deleter waits for the
// confirmation: nothing is copied over it, the log stays as it was, the user is told, and the
// next search reads the deck file as it is now.
TEST_F(DeleterRun, DeckFileChangedSinceTheSearchIsNotOverwritten) {
  struct ChangeCase {
    const char* what;
    bool replace;  // a new file renamed over the deck file, else the same file written anew
  };
  for (const ChangeCase& c : {ChangeCase{"edited", false}, ChangeCase{"replaced", true}}) {
    SCOPED_TRACE(c.what);
    folder_.write("mydeck.dek", deck_);
    const std::string changed = deck_ + "a note the player added\r\n";
    tk::testing::RunningProgram deleter("tkdkdel", folder_.path(), with_tkcmd());
    run_to_confirmation(deleter, "a5h");
    if (c.replace) {
      folder_.write("new.dek", changed);
      ASSERT_EQ(rename(folder_.file("new.dek").c_str(), folder_.file("mydeck.dek").c_str()), 0);
    } else {
      folder_.write("mydeck.dek", changed);
    }
    RunResult result = deleter.finish("a5h\ny\nq\n");
    EXPECT_EQ(result.output,
              session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") +
                      "\nMYDECK.DEK Has Changed Since the Search; Nothing Was Deleted.\n" +
                      card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                      card_prompt("q") + closing()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(folder_.read("mydeck.dek"), without(changed, 5, ""));
    EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"A5H"}));
  }
}

// Two deleters in one folder share the temporary deck file: the second one's search rewrites
// it while the first waits for its confirmation, so the first copies nothing; the second
// deletes its card as usual.
TEST_F(DeleterRun, TwoDeletersInOneFolderNeverCopyEachOthersSearch) {
  tk::testing::RunningProgram first("tkdkdel", folder_.path(), with_tkcmd());
  run_to_confirmation(first, "a5h");
  tk::testing::RunningProgram second("tkdkdel", folder_.path(), with_tkcmd());
  run_to_confirmation(second, "250");
  RunResult first_result = first.finish("q\n");
  RunResult second_result = second.finish("q\n");
  EXPECT_EQ(first_result.output,
            session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") +
                    "\n#Ztktemp.xxx Has Changed Since the Search; Nothing Was Deleted.\n" +
                    card_prompt("q") + closing()));
  EXPECT_EQ(second_result.output, session(card_prompt("250") + found("250", "MYDECK.DEK", "y") +
                                          kDeleted + card_prompt("q") + closing()));
  EXPECT_EQ(first_result.status, 0);
  EXPECT_EQ(second_result.status, 0);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, 0, "250"));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"250"}));
}

struct NamedDeck {
  std::string name;
  std::string commands;      // the command texts the interpreter gets
  std::string copy_message;  // the backup message, "\n" where the screen starts a new line
  std::string found_name;    // what follows " Found in "
  std::string not_in_name;   // what follows "  NOT in Deckfile " and its zone
};

void PrintTo(const NamedDeck& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.name);
}

class DeckFileNames : public DeleterRun, public ::testing::WithParamInterface<NamedDeck> {};

// Names that the command texts carry, a blank in one included, up to the longest that fit; on
// the screen each of the name's items moves to a new line whole when it does not fit.
TEST_P(DeckFileNames, CopiedAndRewritten) {
  const NamedDeck& c = GetParam();
  if (c.name.find('/') != std::string::npos) {
    ASSERT_EQ(mkdir(folder_.file(c.name.substr(0, c.name.find('/'))).c_str(), 0755), 0);
  }
  folder_.write(c.name, deck_);
  RunResult result = run_deleter(folder_, c.name + "\na5h\ny\na5h\nq\n", recording_interpreter());
  EXPECT_EQ(
      result.output,
      on_screen(opening() + name_prompt(c.name) + backed_up_with(c.copy_message) +
                card_prompt("a5h") + found("A5H", c.found_name, "y") + kDeleted +
                card_prompt("a5h") + not_in("A5H", c.not_in_name) + card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("commands"), c.commands);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read(c.name), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of(c.name, {"A5H"}));
}

const std::string k38 = std::string(34, 'd') + ".dek";
const std::string k56 = std::string(52, 'd') + ".dek";
const std::string k106 = std::string(102, 'd') + ".dek";
const std::string k104WithBlank = "my " + std::string(97, 'd') + ".dek";

std::string copy_text(const std::string& before_name, const std::string& name,
                      const std::string& after_name) {
  return "A Copy of " + before_name + upper_case(name) + after_name +
         " Called ZOLDDECK.BAK Has Been Made.";
}

std::string commands_for(const std::string& typed_name) {
  return "copy " + typed_name + " zolddeck.bak\ncopy #Ztktemp.xxx " + typed_name + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckFileNames,
    ::testing::Values(
        NamedDeck{"my deck", commands_for("\"my deck\""), copy_text("", "my deck", ""), "MY DECK",
                  "MY DECK"},
        NamedDeck{"Game1.Dek", commands_for("Game1.Dek"), copy_text("", "Game1.Dek", ""),
                  "GAME1.DEK", "GAME1.DEK"},
        NamedDeck{"sub/deck.dek", commands_for("sub/deck.dek"), copy_text("", "sub/deck.dek", ""),
                  "SUB/DECK.DEK", "SUB/DECK.DEK"},
        // The not-in line ends at the last column; the backup message's last item moves.
        NamedDeck{k38, commands_for(k38), copy_text("", k38, "\n"), upper_case(k38),
                  upper_case(k38)},
        // The found line ends at the last column; the not-in line's name moves.
        NamedDeck{k56, commands_for(k56), copy_text("", k56, "\n"), upper_case(k56),
                  "\n" + upper_case(k56)},
        NamedDeck{k106, commands_for(k106), copy_text("\n", k106, ""), "\n" + upper_case(k106),
                  "\n" + upper_case(k106)},
        NamedDeck{k104WithBlank, commands_for("\"" + k104WithBlank + "\""),
                  copy_text("\n", k104WithBlank, ""), "\n" + upper_case(k104WithBlank),
                  "\n" + upper_case(k104WithBlank)}));

struct RefusedName {
  std::string name;   // as typed
  std::string setup;  // how the file is made: "copy" or "link:<target>"
  int code;
  std::string words;  // the line on standard error that says why
};

void PrintTo(const RefusedName& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.name);
}

class RefusedNames : public DeleterRun, public ::testing::WithParamInterface<RefusedName> {};

// Names no command text can carry, and the deleter's own files typed as the deck file: refused
// after the deck file check, before any command runs and before any file is written.
TEST_P(RefusedNames, NothingRunsAndNothingIsEmptied) {
  const RefusedName& c = GetParam();
  if (c.setup.rfind("link:", 0) == 0) {
    folder_.write(c.setup.substr(5), deck_);
    ASSERT_EQ(link(folder_.file(c.setup.substr(5)).c_str(), folder_.file(c.name).c_str()), 0);
  } else {
    folder_.write(c.name, deck_);
  }
  RunResult result = run_deleter(folder_, c.name + "\nq\n", recording_interpreter());
  EXPECT_EQ(result.output, on_screen(opening() + name_prompt(c.name) + stop_report(c.code)));
  EXPECT_EQ(result.error_output, c.words + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read(c.name), deck_);
  EXPECT_FALSE(folder_.exists("commands"));
  for (std::string_view own : {kBackupFile, kDeletionLog, kTemporaryDeckFile}) {
    std::string name(own);
    if (name != c.name && c.setup != "link:" + name) {
      EXPECT_FALSE(folder_.exists(name)) << name;
    }
  }
}

// The generator makes a deck file of any name it can create; the deleter says why it refuses one.
const std::string kOpenAlready = kFileAlreadyOpen.words;

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNames,
    ::testing::Values(
        RefusedName{"my\"deck", "copy", 64,
                    "The deck file's name holds \", and no copy command can carry it; give the "
                    "file a name without it."},
        RefusedName{std::string(103, 'd') + ".dek", "copy", 5,
                    "The deck file's name has 107 characters; the deleter can copy names of up to "
                    "106. Give the file a shorter name."},
        RefusedName{std::string(112, 'D') + ".DEK", "copy", 5,
                    "The deck file's name has 116 characters; the deleter can copy names of up to "
                    "106. Give the file a shorter name."},
        // Its quotes take two characters of the command text.
        RefusedName{"my " + std::string(98, 'd') + ".dek", "copy", 5,
                    "The deck file's name has 105 characters; the deleter can copy names of up to "
                    "104. Give the file a shorter name."},
        RefusedName{"cardnum.del", "copy", 55, kOpenAlready},
        RefusedName{"zolddeck.bak", "copy", 55, kOpenAlready},
        RefusedName{"#Ztktemp.xxx", "copy", 55, kOpenAlready},
        RefusedName{"game.dek", "link:cardnum.del", 55, kOpenAlready},
        RefusedName{"game.dek", "link:zolddeck.bak", 55, kOpenAlready}));

}  // namespace
}  // namespace tk::deleter
