// Faults injected into runs of the real programs: a full disk, a failing or killed command
// interpreter, input that ends early, odd answers, read-only files and folders, and standard
// descriptors that are closed at the start. In every case the deck file that existed before is
// whole afterwards (the old version, or the new one after a deletion) and the transcript says
// what happened.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "tests/deck_lines.h"
#include "tests/run_program.h"
#include "tests/screens.h"

extern char** environ;

namespace tk::testing {
namespace {

namespace screens = tk::viewer::screens;
using namespace std::string_literals;

namespace deleter_screens = tk::deleter::screens;
namespace generator_screens = tk::generator::screens;
using deleter_screens::card_prompt;
using deleter_screens::copy_made;
using deleter_screens::found;
using deleter_screens::kDeleted;
using deleter_screens::log_of;
using deleter_screens::session;

// ---- Deck files ----

// The deck file without the card line that holds `key`.
std::string without(const std::string& deck, const std::string& key) {
  return without_cards(deck, {key});
}

// A folder that holds mydeck.dek as the real generator writes it for the number 1.
class DeckFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult made = run_program("tkdkgen", folder_.path(), "1\nmydeck.dek\n");
    ASSERT_EQ(made.status, 0) << made.output;
    deck_ = folder_.read("mydeck.dek");
    ASSERT_EQ(lines_of(deck_).size(), 170u);
  }

  void make_script(const std::string& name, const std::string& body) {
    folder_.write(name, "#!/bin/sh\n" + body);
    ASSERT_EQ(chmod(folder_.file(name).c_str(), 0755), 0);
  }

  // A command interpreter that runs `copy_back` (shell lines) for the copy-back command, and
  // for every other command the real tkcmd followed by `after_backup`. The shell's file size
  // limit is lifted first, so that a limit set for the deleter binds the deleter alone.
  std::string interpreter(const std::string& copy_back, const std::string& after_backup = "") {
    make_script("interpreter", "ulimit -f unlimited\ntkcmd='" + program_path("tkcmd") +
                                   "'\ncase \"$2\" in\n\"copy #Z\"*)\n" + copy_back +
                                   "\n;;\n*)\n\"$tkcmd\" \"$@\" || exit\n" + after_backup +
                                   "\n;;\nesac\n");
    return folder_.file("interpreter");
  }

  RunResult run_deleter(const std::string& input, const std::string& comspec,
                        bool unprivileged = false) {
    RunOptions options;
    options.environment = {"COMSPEC=" + comspec};
    options.unprivileged = unprivileged;
    return run_program("tkdkdel", folder_.path(), input, options);
  }

  TempFolder folder_;
  std::string deck_;
};

// ---- A full disk ----

struct CardFileCase {
  const char* name;
  std::optional<std::string> before;  // CARDS.TK before the run, if it exists
};

class ViewerDiskFull : public DeckFolder, public ::testing::WithParamInterface<CardFileCase> {};

// The card output file fills the disk at the finish: the viewer reports 61 and starts over;
// the file keeps what fitted and the deck file is untouched.
TEST_P(ViewerDiskFull, ReportsAndStartsOver) {
  const CardFileCase& c = GetParam();
  constexpr rlim_t kLimit = 120;
  if (c.before) folder_.write("CARDS.TK", *c.before);
  std::string choice = c.before ? "a\n" : "";
  RunResult result;
  {
    FileSizeLimit limit(kLimit);
    result = run_program("tkdkview", folder_.path(),
                         "mydeck.dek\nf\n\n" + choice + "201\na1h\n\n\n\ny\n");
  }
  std::string dialogue =
      c.before ? screens::already_exists("CARDS.TK", "a") : screens::will_be_used("CARDS.TK");
  EXPECT_EQ(result.output,
            screens::start("mydeck.dek", "MYDECK.DEK", "f") + screens::output_file_prompt("") +
                dialogue + screens::first_prompt("201") + screens::found("201") +
                screens::next_prompt("a1h", false) + screens::found("A1H") +
                screens::next_prompt("", false) + "Unrecoverable error-- 61 \n\n" +
                "Hit Any Key To Continue: \n" + screens::opening() + screens::deck_prompt("") +
                "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) y\n" +
                screens::closing());
  EXPECT_EQ(result.status, 0);
  std::string entries = card_line(deck_, "201") + "\r\n" + card_line(deck_, "A1H") + "\r\n";
  std::string whole =
      c.before ? *c.before + "\r\n" + entries : screens::file_header("MYDECK.DEK") + entries;
  EXPECT_EQ(folder_.read("CARDS.TK"), whole.substr(0, kLimit));
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerDiskFull,
                         ::testing::Values(CardFileCase{"NewFile", std::nullopt},
                                           CardFileCase{"AppendedFile", "old cards\r\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct DeleterDiskCase {
  const char* name;
  rlim_t limit;           // the deleter's file size limit
  std::string copy_back;  // what the interpreter does at the copy-back, after copying
  std::string input;      // after the deck file name
  std::string output;     // the whole transcript
  std::string removed;    // the key of the card the deck file lost, or ""
  std::string log;        // the deletion log afterwards
  std::optional<std::string> temporary_key;  // the temporary deck file is the deck without it
};

void PrintTo(const DeleterDiskCase& c, std::ostream* out) {
  *out << c.name;
}

class DeleterDiskFull : public DeckFolder, public ::testing::WithParamInterface<DeleterDiskCase> {};

// The disk fills while the deleter writes the deletion log or the temporary deck file: it
// reports 61 and stops before the copy-back, so the deck file keeps every earlier deletion
// and no other change, and the log lists exactly the cards that are gone.
TEST_P(DeleterDiskFull, StopsBeforeTheDeckFileChanges) {
  const DeleterDiskCase& c = GetParam();
  std::string comspec = interpreter("\"$tkcmd\" \"$@\" || exit\n" + c.copy_back);
  RunResult result;
  {
    FileSizeLimit limit(c.limit);
    result = run_deleter("mydeck.dek\n" + c.input, comspec);
  }
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), c.removed.empty() ? deck_ : without(deck_, c.removed));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), c.log);
  if (c.temporary_key) {
    EXPECT_EQ(folder_.read("#Ztktemp.xxx"), without(deck_, *c.temporary_key).substr(0, c.limit));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleterDiskFull,
    ::testing::Values(
        DeleterDiskCase{"log header", 16, "", "a5h\ny\nq\n",
                        deleter_screens::opening() + deleter_screens::name_prompt("mydeck.dek") +
                            copy_made("MYDECK.DEK") + stop_report(61),
                        "", log_of("mydeck.dek", {}).substr(0, 16), std::nullopt},
        DeleterDiskCase{"temporary deck file", 4096, "", "a5h\ny\nq\n",
                        session(card_prompt("a5h") + stop_report(61)), "", log_of("mydeck.dek", {}),
                        "A5H"},
        // The first deletion leaves a log that has grown to the limit, so the second key
        // cannot be appended; the log is put back as it was.
        DeleterDiskCase{
            "appended key", 14000, "truncate -s 14000 cardnum.del", "250\ny\na5h\ny\nq\n",
            session(card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted +
                    card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + stop_report(61)),
            "250", (log_of("mydeck.dek", {"250"}) + std::string(14000, '\0')).substr(0, 14000),
            std::nullopt}));

// ---- The interpreter fails at the copy-back ----

// What the interpreter has done to the deck file by the time it ends.
enum class Copy { kNotMade, kMade, kMaybeMade };

struct CopyBackCase {
  const char* name;
  std::string copy_back;     // shell lines for the copy-back command, in place of the copy
  std::string after_backup;  // shell lines after the backup
  int code;                  // the number reported
  Copy copy;
};

void PrintTo(const CopyBackCase& c, std::ostream* out) {
  *out << c.name;
}

class CopyBackFaults : public DeckFolder, public ::testing::WithParamInterface<CopyBackCase> {};

// The interpreter cannot be started for the copy-back, or dies before, while or after it
// copies: the deleter reports it and stops; the deck file is the old version or the new one,
// whole, and the log lists the key exactly when the deck file has lost the card.
TEST_P(CopyBackFaults, DeckFileIsOldOrNewAndWhole) {
  const CopyBackCase& c = GetParam();
  RunResult result =
      run_deleter("mydeck.dek\na5h\ny\nq\n", interpreter(c.copy_back, c.after_backup));
  std::string report = session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear);
  std::string copied = report + "1 file copied.\n" + stop_report(c.code);
  std::string not_copied = report + stop_report(c.code);
  std::string after = folder_.read("mydeck.dek");
  std::string new_deck = without(deck_, "A5H");
  switch (c.copy) {
    case Copy::kNotMade:
      EXPECT_EQ(result.output, not_copied);
      EXPECT_EQ(after, deck_);
      break;
    case Copy::kMade:
      EXPECT_EQ(result.output, copied);
      EXPECT_EQ(after, new_deck);
      break;
    case Copy::kMaybeMade:
      // Killed while copying, the interpreter may have said that it copied.
      EXPECT_TRUE(result.output == not_copied || result.output == copied) << result.output;
      EXPECT_TRUE(after == deck_ || after == new_deck) << after.size() << " bytes";
      break;
  }
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("cardnum.del"),
            log_of("mydeck.dek", after == new_deck ? std::vector<std::string>{"A5H"}
                                                   : std::vector<std::string>{}));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyBackFaults,
    ::testing::Values(
        // The interpreter takes away its own right to run once the backup is made.
        CopyBackCase{"not executable", "exec \"$tkcmd\" \"$@\"", "chmod a-x \"$0\"", 5,
                     Copy::kNotMade},
        CopyBackCase{"killed before copying", "kill -KILL $$", "", 57, Copy::kNotMade},
        CopyBackCase{"killed at once", "\"$tkcmd\" \"$@\" &\nkill -KILL $! $$", "", 57,
                     Copy::kMaybeMade},
        CopyBackCase{"killed while copying", "\"$tkcmd\" \"$@\" &\nsleep 0.002\nkill -KILL $! $$",
                     "", 57, Copy::kMaybeMade},
        CopyBackCase{"killed after copying", "\"$tkcmd\" \"$@\"\nkill -KILL $$", "", 57,
                     Copy::kMade},
        // As when the copy is renamed into place and the flush of its folder then fails.
        CopyBackCase{"failed after copying", "\"$tkcmd\" \"$@\"\nexit 57", "", 57, Copy::kMade}),
    [](const auto& test) {
      std::string name = test.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// An interpreter that leaves a fifo in the deck file's place and says it copied: the deleter
// does not wait on the fifo to put the deck back, but tells at once where the deck is kept.
TEST_F(DeckFolder, InterpreterThatLeavesAFifoHangsNothing) {
  std::string comspec = interpreter("rm -f mydeck.dek\nmkfifo mydeck.dek\necho '1 file copied.'");
  RunResult result = run_deleter("mydeck.dek\na5h\ny\nq\n", comspec);
  EXPECT_EQ(result.output,
            session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                    "1 file copied.\nMYDECK.DEK Could Not Be Put Back.\n"
                    "ZOLDDECK.BAK Holds the Deck as It Was at the Start of This Run,\n"
                    "CARDNUM.DEL Lists the Cards Removed Since,\n"
                    "#Ztktemp.xxx Holds It as It Is After This Deletion.\n" +
                    stop_report(57)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("#Ztktemp.xxx"), without(deck_, "A5H"));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

// The interpreter's standard input is the null device: an interpreter that reads it to its end
// gets nothing, and the player's answers after each command still reach the deleter.
TEST_F(DeckFolder, InterpreterReadsNoAnswers) {
  std::string comspec =
      interpreter("\"$tkcmd\" \"$@\" || exit\ncat >> read.txt", "cat >> read.txt");
  RunResult result = run_deleter("mydeck.dek\na5h\ny\nq\n", comspec);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                                   card_prompt("q") + screens::closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("read.txt"), "");
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, "A5H"));
}

// The copy-back fails, and the deleter is killed while it puts the deletion log back: the log
// holds its old bytes, or the key still appended, and never less.
TEST_F(DeckFolder, KillWhileTheLogIsPutBackLosesNothing) {
  RunOptions options;
  options.environment = {"COMSPEC=" + interpreter("echo 'Access denied'\nexit 70")};
  // The first time the log is cut is its start; the second is its put-back.
  options.fault = "shorten cardnum.del 2 kill";
  RunResult result = run_program("tkdkdel", folder_.path(), "mydeck.dek\na5h\ny\nq\n", options);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                                   "Access denied\n"));
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

// In a folder that takes no new file the copy-back is written into the deck file itself, and
// the disk fills on the way: tkcmd puts the old bytes back and says so, the deleter finds the
// deck file as the search read it, puts the log back and stops.
TEST_F(DeckFolder, InPlaceCopyBackThatFailsLeavesTheDeckFileWhole) {
  for (const char* name : {"zolddeck.bak", "cardnum.del", "#Ztktemp.xxx"}) folder_.write(name, "");
  // The limit binds the copy-back alone, in blocks of 512 bytes: the new deck file is larger.
  std::string comspec = interpreter("ulimit -f 8\nexec \"$tkcmd\" \"$@\"");
  folder_.share_with_unprivileged();
  ASSERT_EQ(chmod(folder_.path().c_str(), 0555), 0);
  RunResult result = run_deleter("mydeck.dek\na5h\ny\nq\n", comspec, true);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                                   stop_report(61)));
  EXPECT_EQ(result.error_output, "Disk full - mydeck.dek (its old content was put back)\n" +
                                     tk::testing::words_line(kDiskFull));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

// The deck file goes away between two lookups in file mode: the card found before is written
// to the card output file, with its count, before the viewer says that the deck file is gone.
TEST_F(DeckFolder, ViewerWritesTheCardsFoundBeforeTheDeckFileWentAway) {
  RunningProgram viewer("tkdkview", folder_.path());
  viewer.answer_at("Please Enter Your Deck File Name: ", "mydeck.dek\n");
  viewer.answer_at("Enter Output Type, S (Screen), F (File), B (Both): ", "f\n");
  viewer.answer_at("or Return for Default File <CARDS.TK> : ", "\n");
  viewer.answer_at("Enter the Number for the Card You Wish to View: ", "201\n");
  viewer.answer_at("Enter the Next Number or Return to Exit: ", "a1h\n");
  ASSERT_EQ(std::remove(folder_.file("mydeck.dek").c_str()), 0);
  RunResult result = viewer.finish("y\n");
  EXPECT_EQ(result.output,
            screens::start("mydeck.dek", "MYDECK.DEK", "f") + screens::output_file_prompt("") +
                screens::will_be_used("CARDS.TK") + screens::first_prompt("201") +
                screens::found("201") + screens::next_prompt("a1h", false) +
                screens::written(1, "CARDS.TK") + "File MYDECK.DEK Not Found.\n\n" +
                "Do you Wish to Leave the Program (Y or N): y\n\n" + screens::closing());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("CARDS.TK"),
            screens::file_header("MYDECK.DEK") + card_line(deck_, "201") + "\r\n");
}

// ---- Input that ends at a question ----

struct DialogueCase {
  const char* name;
  std::string program;
  std::vector<std::string> answers;  // a whole dialogue that ends the program normally
  std::size_t deletion;  // after this many answers the deck file has lost card 250 (0: never)
};

void PrintTo(const DialogueCase& c, std::ostream* out) {
  *out << c.name;
}

class EndOfInput : public DeckFolder, public ::testing::WithParamInterface<DialogueCase> {};

// Input that ends at any question of a whole dialogue stops the program there with a break:
// the transcript is the whole dialogue's up to that question, then "*Break*" and the return
// line, and no file changes but by the steps already taken.
TEST_P(EndOfInput, AtEveryQuestionIsABreak) {
  const DialogueCase& c = GetParam();
  folder_.write("plain.txt", "hello\r\n");
  folder_.write("CARDS.TK", "old\r\n");
  RunOptions options;
  options.unset = {"COMSPEC"};
  auto input = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += c.answers[i] + "\n";
    return text;
  };
  RunResult whole = run_program(c.program, folder_.path(), input(c.answers.size()), options);
  ASSERT_EQ(whole.status, 0) << whole.output;
  // Each run starts from the deck file as the generator wrote it.
  folder_.write("mydeck.dek", deck_);
  for (std::size_t count = 0; count < c.answers.size(); ++count) {
    SCOPED_TRACE("input ends after " + std::to_string(count) + " answers");
    RunResult cut = run_program(c.program, folder_.path(), input(count), options);
    ASSERT_TRUE(cut.output.ends_with(kBreak)) << cut.output;
    std::string shown = cut.output.substr(0, cut.output.size() - kBreak.size());
    EXPECT_EQ(shown + c.answers[count] + "\n",
              whole.output.substr(0, shown.size() + c.answers[count].size() + 1));
    EXPECT_EQ(cut.status, 1);
    bool deleted = c.deletion > 0 && count >= c.deletion;
    EXPECT_EQ(folder_.read("mydeck.dek"), deleted ? without(deck_, "250") : deck_);
    EXPECT_EQ(folder_.read("plain.txt"), "hello\r\n");
    EXPECT_EQ(folder_.read("CARDS.TK"), "old\r\n");
    folder_.write("mydeck.dek", deck_);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndOfInput,
    ::testing::Values(DialogueCase{"viewer",
                                   "tkdkview",
                                   {"",       "n",          "missing.dek", "n", "plain.txt",
                                    "y",      "mydeck.dek", "x",           "f", "",
                                    "x",      "n",          "a",           "",  "n",
                                    "number", "n",          "99999",       "",  "mydeck.dek",
                                    "s",      "201",        "a1h",         ""},
                                   0},
                      DialogueCase{"deleter",
                                   "tkdkdel",
                                   {"", "n", "missing.dek", "n", "plain.txt", "y", "mydeck.dek", "",
                                    "n", "a5h", "n", "250", "y", "q"},
                                   13}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Standard descriptors closed at the start ----

// The names in a folder, sorted.
std::vector<std::string> names_in(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct ClosedRun {
  std::string output;  // standard output, when it was open
  int status = -1;
};

// Starts `program` in `folder` with the standard descriptors in `closed` closed and the others
// on files of `io`: standard input reads `input`.
ClosedRun run_with_closed(const std::string& program, const std::string& folder,
                          const TempFolder& io, const std::string& input,
                          const std::vector<int>& closed) {
  io.write("input", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string names[] = {io.file("input"), io.file("output"), io.file("errors")};
  for (int fd = 0; fd <= 2; ++fd) {
    if (std::find(closed.begin(), closed.end(), fd) != closed.end()) {
      posix_spawn_file_actions_addclose(&actions, fd);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, names[fd].c_str(),
                                       fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  }
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string path = program_path(program);
  char* argv[] = {path.data(), nullptr};
  // Without COMSPEC the deleter runs the real tkcmd beside it.
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::string_view(*entry).rfind("COMSPEC=", 0) != 0) environment.push_back(*entry);
  environment.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ClosedRun run;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << path << ": " << std::strerror(rc);
    return run;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (std::find(closed.begin(), closed.end(), 1) == closed.end()) run.output = io.read("output");
  return run;
}

// Started with standard input, output or error closed, a program finds them open on the null
// device, so no file it opens takes their place: the screen's text never lands in a deck
// file, a card output file or a deletion log, and an input that cannot be read is a break.
TEST_F(DeckFolder, ClosedStandardDescriptorsTakeNoFile) {
  const std::vector<int> kOutputs = {1, 2};
  const std::vector<int> kAll = {0, 1, 2};
  TempFolder io;

  TempFolder generated;
  EXPECT_EQ(run_with_closed("tkdkgen", generated.path(), io, "1\nmydeck.dek\n", kOutputs).status,
            0);
  EXPECT_EQ(generated.read("mydeck.dek"), deck_);

  TempFolder empty;
  ClosedRun no_input = run_with_closed("tkdkgen", empty.path(), io, "", kAll);
  EXPECT_EQ(no_input.status, 1);
  EXPECT_EQ(names_in(empty), std::vector<std::string>{});

  EXPECT_EQ(
      run_with_closed("tkdkview", folder_.path(), io, "mydeck.dek\nf\n\n201\n\n", kOutputs).status,
      0);
  EXPECT_EQ(folder_.read("CARDS.TK"),
            screens::file_header("MYDECK.DEK") + card_line(deck_, "201") + "\r\n");
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);

  EXPECT_EQ(
      run_with_closed("tkdkdel", folder_.path(), io, "mydeck.dek\na5h\ny\nq\n", kOutputs).status,
      0);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, "A5H"));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"A5H"}));
  EXPECT_EQ(folder_.read("#Ztktemp.xxx"), without(deck_, "A5H"));

  ClosedRun deleter_without_input = run_with_closed("tkdkdel", folder_.path(), io, "", {0});
  EXPECT_EQ(deleter_without_input.output,
            deleter_screens::opening() + "Please Enter Your Deck File Name: " + kBreak);
  EXPECT_EQ(deleter_without_input.status, 1);
  EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"#Ztktemp.xxx", "CARDS.TK", "cardnum.del",
                                                         "mydeck.dek", "zolddeck.bak"}));
}

// ---- Read-only files and folders ----

// The generator's screens up to its name question, with the answers given.
std::string generator_start(const std::string& seed, const std::string& name) {
  return generator_screens::banner() + generator_screens::seed_question(seed) +
         generator_screens::name_question(name);
}

std::string viewer_start_over(int code) {
  return "Unrecoverable error-- " + std::to_string(code) + " \n\nHit Any Key To Continue: \n" +
         screens::opening() + screens::deck_prompt("") +
         "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) y\n" +
         screens::closing();
}

struct ReadOnlyCase {
  const char* name;
  std::string program;
  bool folder_read_only;
  std::vector<std::string> read_only_files;  // made read-only before the run
  std::vector<std::string> files;            // files of an earlier run, written before it
  std::string input;
  std::string output;  // the whole transcript
  int status;
  std::string removed;             // the key of the card the deck file lost, or ""
  std::optional<std::string> log;  // the deletion log afterwards, if there is one
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadOnly : public DeckFolder, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Runs as a user whom the modes bind (dropping root's rights when the tests run as root): a
// write-protected deck file or folder is refused with 70 and left whole, and a folder that
// takes no new file still lets the deleter copy over files that exist.
TEST_P(ReadOnly, RefusedOrCopiedInPlace) {
  const ReadOnlyCase& c = GetParam();
  for (const std::string& name : c.files) folder_.write(name, "");
  for (const std::string& name : c.read_only_files) {
    ASSERT_EQ(chmod(folder_.file(name).c_str(), 0444), 0);
  }
  folder_.share_with_unprivileged();
  if (c.folder_read_only) {
    ASSERT_EQ(chmod(folder_.path().c_str(), 0555), 0);
  }
  RunOptions options;
  options.unset = {"COMSPEC"};
  options.unprivileged = true;
  RunResult result = run_program(c.program, folder_.path(), c.input, options);
  EXPECT_EQ(result.output, c.output);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(folder_.read("mydeck.dek"), c.removed.empty() ? deck_ : without(deck_, c.removed));
  ASSERT_EQ(folder_.exists("cardnum.del"), c.log.has_value());
  if (c.log) {
    EXPECT_EQ(folder_.read("cardnum.del"), *c.log);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadOnly,
    ::testing::Values(
        ReadOnlyCase{"generator overwriting a write-protected deck file",
                     "tkdkgen",
                     false,
                     {"mydeck.dek"},
                     {},
                     "2\nmydeck.dek\ny\n",
                     generator_start("2", "mydeck.dek") +
                         "\f\nFile MYDECK.DEK Exists.\n\nDo You Want to Overwrite It? (Y or N): "
                         "y\n" +
                         stop_report(70),
                     1,
                     "",
                     std::nullopt},
        ReadOnlyCase{"generator in a write-protected folder",
                     "tkdkgen",
                     true,
                     {},
                     {},
                     "2\nnew.dek\n",
                     generator_start("2", "new.dek") + stop_report(70),
                     1,
                     "",
                     std::nullopt},
        ReadOnlyCase{"viewer writing cards in a write-protected folder",
                     "tkdkview",
                     true,
                     {},
                     {},
                     "mydeck.dek\nf\n\n201\n\n\n\ny\n",
                     screens::start("mydeck.dek", "MYDECK.DEK", "f") +
                         screens::output_file_prompt("") + screens::will_be_used("CARDS.TK") +
                         screens::first_prompt("201") + screens::found("201") +
                         screens::next_prompt("", false) + viewer_start_over(70),
                     0,
                     "",
                     std::nullopt},
        ReadOnlyCase{"deleter backing up in a write-protected folder",
                     "tkdkdel",
                     true,
                     {},
                     {},
                     "mydeck.dek\na5h\ny\nq\n",
                     deleter_screens::opening() + deleter_screens::name_prompt("mydeck.dek") +
                         stop_report(70),
                     1,
                     "",
                     std::nullopt},
        ReadOnlyCase{"deleter in a write-protected folder that holds its files",
                     "tkdkdel",
                     true,
                     {},
                     {"zolddeck.bak", "cardnum.del", "#Ztktemp.xxx"},
                     "mydeck.dek\na5h\ny\nq\n",
                     session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                             card_prompt("q") + deleter_screens::closing()),
                     0,
                     "A5H",
                     log_of("mydeck.dek", {"A5H"})},
        ReadOnlyCase{"deleter with a write-protected deletion log",
                     "tkdkdel",
                     false,
                     {"cardnum.del"},
                     {"cardnum.del"},
                     "mydeck.dek\na5h\ny\nq\n",
                     deleter_screens::opening() + deleter_screens::name_prompt("mydeck.dek") +
                         copy_made("MYDECK.DEK") + stop_report(70),
                     1,
                     "",
                     ""}),
    [](const auto& test) {
      std::string name = test.param.name;
      for (char& ch : name)
        if (ch == ' ' || ch == '-') ch = '_';
      return name;
    });

// ---- Answers of 255 characters, of NUL bytes and of bytes above 127 ----

std::string generator_end(const std::string& shown) {
  return generator_screens::final_message(shown, " 1 ");
}

std::string viewer_session(const std::string& entry, const std::string& screen) {
  return screens::start("mydeck.dek", "MYDECK.DEK", "s") + screens::first_prompt(entry) + screen +
         screens::first_prompt("") +
         "\nYour Did Not Enter a Card Number!. Do You Want to Quit (Y or N): y\n" +
         screens::closing();
}

std::string entry_screen(const std::string& shown, const std::string& message,
                         const std::string& before, const std::string& after) {
  return kClear + before + "You Entered: " + shown + "\n\n" + message + "\n" + after;
}

const std::string kE1 = "Error, Incorrect Card Number Input.";
const std::string kE2 = "Position Number Must be Between 201 and 362.";
const std::string kE3 = "AH Card Numbers Must Begin With an A and End with a H.";

const std::string k255 = std::string(255, '2');
const std::string kHigh255(255, '\xff');
const std::string kNul = "x\0y"s;
const std::string kHighName =
    "d\xe9"
    "ck\xff.dek";

struct OddAnswer {
  const char* name;
  std::string program;
  std::string input;
  std::string output;  // the whole transcript, before the 80-column wrap
  int status;
  std::vector<std::string> names;  // the folder's files afterwards
  std::string created;             // a deck file the run made for the number 1, or ""
};

void PrintTo(const OddAnswer& c, std::ostream* out) {
  *out << c.name;
}

class OddAnswers : public DeckFolder, public ::testing::WithParamInterface<OddAnswer> {};

// Long answers, NUL bytes and bytes above 127 are taken as bytes: the first 255 bytes of a
// line are the answer, a NUL in a file name is a bad file name (64), and nothing is
// translated or upper-cased but the letters a to z. No file changes but by the dialogue.
TEST_P(OddAnswers, TakenAsBytes) {
  const OddAnswer& c = GetParam();
  RunOptions options;
  options.unset = {"COMSPEC"};
  RunResult result = run_program(c.program, folder_.path(), c.input, options);
  EXPECT_EQ(result.output, on_screen(c.output));
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(names_in(folder_), c.names);
  if (!c.created.empty()) {
    std::string expected = deck_;
    std::string line = "File Name =   mydeck.dek";
    expected.replace(expected.find(line), line.size(), "File Name =   " + c.created);
    EXPECT_EQ(folder_.read(c.created), expected);
  }
}

// The files of a deleter run that searched for no card.
const std::string kDeleterFiles[] = {"cardnum.del", "mydeck.dek", "zolddeck.bak"};

INSTANTIATE_TEST_SUITE_P(
    Cases, OddAnswers,
    ::testing::Values(
        OddAnswer{"generator name of 300 bytes",
                  "tkdkgen",
                  "1\n" + std::string(300, 'n') + "\n",
                  generator_start("1", std::string(255, 'n')) +
                      generator_end("\n" + std::string(255, 'N')),
                  0,
                  {"mydeck.dek", std::string(255, 'n')},
                  std::string(255, 'n')},
        OddAnswer{"generator name above 127",
                  "tkdkgen",
                  "1\n" + kHighName + "\n",
                  generator_start("1", kHighName) + generator_end("D\xe9"
                                                                  "CK\xff.DEK"),
                  0,
                  {kHighName, "mydeck.dek"},
                  kHighName},
        OddAnswer{"generator name with a NUL",
                  "tkdkgen",
                  "1\n" + kNul + "\n",
                  generator_start("1", kNul) + stop_report(64),
                  1,
                  {"mydeck.dek"},
                  ""},
        OddAnswer{"generator number with a NUL",
                  "tkdkgen",
                  "1\0\n1\nn1.dek\n"s,
                  generator_start("1\0\n\nRedo from start\nEnter Number: 1"s, "n1.dek") +
                      generator_end("N1.DEK"),
                  0,
                  {"mydeck.dek", "n1.dek"},
                  "n1.dek"},
        OddAnswer{"viewer entry of 255 bytes",
                  "tkdkview",
                  "mydeck.dek\ns\n" + k255 + "\n\ny\n",
                  viewer_session(k255, entry_screen("\n" + k255, kE1, "", "")),
                  0,
                  {"mydeck.dek"},
                  ""},
        OddAnswer{"viewer entry above 127",
                  "tkdkview",
                  "mydeck.dek\ns\n\xc1\xb5h\n\ny\n",
                  viewer_session("\xc1\xb5h", entry_screen("\xc1\xb5H", kE3, "", "\n")),
                  0,
                  {"mydeck.dek"},
                  ""},
        OddAnswer{"viewer deck file name with a NUL",
                  "tkdkview",
                  kNul + "\n\n\ny\n",
                  screens::opening() + screens::deck_prompt(kNul) + viewer_start_over(64),
                  0,
                  {"mydeck.dek"},
                  ""},
        OddAnswer{"deleter entry of 255 bytes above 127",
                  "tkdkdel",
                  "mydeck.dek\n" + kHigh255 + "\nq\n",
                  session(card_prompt(kHigh255) + entry_screen("\n" + kHigh255, kE1, "", "\n") +
                          card_prompt("q") + deleter_screens::closing()),
                  0,
                  {std::begin(kDeleterFiles), std::end(kDeleterFiles)},
                  ""},
        OddAnswer{"deleter entry with a NUL",
                  "tkdkdel",
                  "mydeck.dek\n" + "2\0"s + "\nq\n",
                  session(card_prompt("2\0"s) + entry_screen("2\0"s, kE2, "\n", "\n") +
                          card_prompt("q") + deleter_screens::closing()),
                  0,
                  {std::begin(kDeleterFiles), std::end(kDeleterFiles)},
                  ""},
        OddAnswer{"deleter deck file name with a NUL",
                  "tkdkdel",
                  kNul + "\n",
                  deleter_screens::opening() + deleter_screens::name_prompt(kNul) + stop_report(64),
                  1,
                  {"mydeck.dek"},
                  ""}),
    [](const auto& test) {
      std::string name = test.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// ---- The deck file named as the card output file ----

struct SelfOutput {
  const char* name;
  std::string deck;    // the deck file's name
  std::string output;  // the card output file name typed
  std::string link;    // "symbolic" or "hard": the output name is a link to the deck file
  std::string shown;   // the card output file name as the messages show it
  std::string choice;  // the answer to the existing-file choice
};

void PrintTo(const SelfOutput& c, std::ostream* out) {
  *out << c.name;
}

class DeckAsCardOutput : public DeckFolder, public ::testing::WithParamInterface<SelfOutput> {};

// Whatever name reaches the deck file, writing cards into it is refused with "File already
// open" while the viewer reads it, and the deck file keeps every byte.
TEST_P(DeckAsCardOutput, RefusedAndDeckWhole) {
  const SelfOutput& c = GetParam();
  if (c.deck != "mydeck.dek") {
    ASSERT_EQ(rename(folder_.file("mydeck.dek").c_str(), folder_.file(c.deck).c_str()), 0);
  }
  if (c.link == "symbolic") {
    ASSERT_EQ(symlink(c.deck.c_str(), folder_.file(c.output).c_str()), 0);
  } else if (c.link == "hard") {
    ASSERT_EQ(link(folder_.file(c.deck).c_str(), folder_.file(c.output).c_str()), 0);
  }
  RunResult result =
      run_program("tkdkview", folder_.path(),
                  c.deck + "\nb\n" + c.output + "\n" + c.choice + "\n201\n\n\n\ny\n");
  std::string line = card_line(deck_, "201");
  EXPECT_EQ(
      result.output,
      on_screen(screens::start(c.deck, upper_case(c.deck), "b") +
                screens::output_file_prompt(c.output) + screens::already_exists(c.shown, c.choice) +
                screens::first_prompt("201") + screens::list(upper_case(c.deck), {line}) +
                screens::next_prompt("", true) + viewer_start_over(55)));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read(c.deck), deck_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckAsCardOutput,
    ::testing::Values(
        SelfOutput{"DefaultName", "CARDS.TK", "", "", "CARDS.TK", "o"},
        SelfOutput{"OtherPath", "mydeck.dek", "./mydeck.dek", "", "./MYDECK.DEK", "o"},
        SelfOutput{"SymbolicLink", "mydeck.dek", "cards.lnk", "symbolic", "CARDS.LNK", "a"},
        SelfOutput{"HardLink", "mydeck.dek", "hard.lnk", "hard", "HARD.LNK", "o"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tk::testing
