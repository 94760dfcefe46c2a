// tkdkseal as players run it: two players in two folders agree on a number through mail files,
// and make the generator's deck file; the refusals, the skips, the resending and the usage, each
// as a whole transcript.

#include "sealer/sealer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sealer/armour.h"
#include "sealer/state.h"
#include "tests/run_program.h"

namespace tk::sealer {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

// Each call is a separate run of the program, so the files in `folder` are what one step hands to
// the next. `input` becomes its standard input, which matters where a mail is named "-".
RunResult seal(const TempFolder& folder, std::vector<std::string> arguments,
               const std::string& input = "") {
  RunOptions options;
  options.arguments = std::move(arguments);
  return tk::testing::run_program("tkdkseal", folder.path(), input, options);
}

// The text after `label` in `output`, up to the next of `ends`; fails the test when it is missing.
std::string text_after(const std::string& output, const std::string& label, const char* ends) {
  // `label` is matched exactly, line breaks and indentation included, so a change in how the
  // report wraps makes the search fail.
  std::size_t start = output.find(label);
  // An EXPECT and not an ASSERT, since a fatal assertion can't be used in a function that returns
  // a value. The return below ends the work instead: adding the label's size to npos would wrap
  // round to a small, wrong offset.
  EXPECT_NE(start, std::string::npos) << output;
  if (start == std::string::npos) return {};
  start += label.size();
  // `ends` is a set of characters, not a string to find: the text stops at the first one of them.
  // If none follows, the count is still huge and substr gives the rest of the output.
  return output.substr(start, output.find_first_of(ends, start) - start);
}

// The game id that `new` gave player A.
std::string game_of(const RunResult& made) {
  // The id stands alone on an indented line and a full stop closes it, so "." ends the text.
  std::string game = text_after(made.output, "of the game\n  ", ".");
  EXPECT_EQ(game.size(), 32u) << made.output;
  return game;
}

// Takes the rest of the label's line as the number and checks just its first two characters. Its
// value is tested elsewhere, by giving it to tkdkgen and comparing the decks.
std::string number_in(const std::string& output) {
  std::string number = text_after(output, "The seed number for the generator: ", "\n");
  EXPECT_EQ(number.substr(0, 2), "1.") << output;
  return number;
}

// Two players, each in a folder of his own, and the mail between them as files.
class TwoPlayers : public ::testing::Test {
 protected:
  // The fixture leaves both players with a new state and no block sent. A failed ASSERT here keeps
  // the test's body from running. The game id comes from A's report alone: B's `new` is told only
  // the deck's name and his letter, and his blocks carry A's id once he has read the COMMIT.
  void SetUp() override {
    RunResult made = seal(a_, {"new", "GAME1.DEK", "A"});
    ASSERT_EQ(made.status, 0) << made.output << made.error_output;
    game_ = game_of(made);
    made = seal(b_, {"new", "GAME1.DEK", "B"});
    ASSERT_EQ(made.status, 0) << made.output << made.error_output;
  }

  // Gives `name` from one folder to the other, as a mail would.
  void mail(const TempFolder& from, const TempFolder& to, const std::string& name,
            const std::string& wrapped_before = "", const std::string& after = "") {
    // The text is passed on byte for byte, with `wrapped_before` and `after` standing for what a
    // mail program puts around the block.
    to.write(name, wrapped_before + from.read(name) + after);
  }

  // Two folders let both players use the same name, GAME1.DEK, without sharing a file. Googletest
  // builds a new fixture for each test, so no state passes from one test to another.
  TempFolder a_, b_;
  std::string game_;
};

// Walks through the whole exchange in its order: COMMIT from A, ANSWER from B, REVEAL from A.
// Every step needs the state that the one before it left, so the calls can't be reordered.
TEST_F(TwoPlayers, AgreeOnANumberAndMakeTheGeneratorsDeckFile) {
  RunResult step = seal(a_, {"seed", "GAME1.DEK", "commit.txt"});
  EXPECT_EQ(step.status, 0);
  EXPECT_EQ(step.output,
            "Your COMMIT is block 1, kept in GAME1.DEK.seal.\n"
            "commit.txt holds it: mail it to player B.\n"
            "Next: wait for the ANSWER of player B, then tkdkseal read GAME1.DEK\n"
            "  MAIL.\n");
  // The mail reaches B with its headers, and as a reply would quote it.
  mail(a_, b_, "commit.txt", "From: a@example.org\r\nSubject: our game\r\n\r\n",
       "\r\n-- \r\nA\r\n");
  step = seal(b_, {"read", "GAME1.DEK", "commit.txt"});
  EXPECT_EQ(step.status, 0);
  EXPECT_EQ(step.output,
            "Read COMMIT, block 1 of player A: player A is bound to his value, which\n"
            "  he reveals after your ANSWER.\n"
            "Next: tkdkseal seed GAME1.DEK OUT writes your ANSWER to the new file\n"
            "  OUT; mail it to player A.\n");
  // The ANSWER to standard output, the report to standard error.
  step = seal(b_, {"seed", "GAME1.DEK", "-"});
  EXPECT_EQ(step.status, 0);
  // With "-" as OUT the line saying which file holds the block is absent, and the report moves to
  // standard error so that standard output can be piped on as the block alone.
  EXPECT_EQ(step.error_output,
            "Your ANSWER is block 1, kept in GAME1.DEK.seal.\n"
            "Next: wait for the REVEAL of player A, then tkdkseal read GAME1.DEK\n"
            "  MAIL.\n");
  // The block is parsed here in the test's own process, which shows that standard output holds
  // exactly one block and that it bears the game id A was given.
  std::vector<ReadItem> answer = read_blocks(step.output);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].code, Code::kNone);
  EXPECT_EQ(to_hex(answer[0].block.game), game_);
  // Through a pipe, quoted.
  std::string quoted;
  // Puts "> " after each line break; the first line gets its mark from the literal in the next
  // call. So "x\ny\n" ends up as "> x\n> y\n> ". The std::string around `c` gives the two arms of
  // the conditional a common type.
  for (char c : step.output) quoted += c == '\n' ? "\n> " : std::string(1, c);
  step = seal(a_, {"read", "GAME1.DEK", "-"}, "B wrote:\n> " + quoted + "\nThanks\n");
  EXPECT_EQ(step.status, 0) << step.output;
  // The number is cut from the report and then put back into the expected text, so this comparison
  // proves the wording and that the number is the same in each place, not that it is right.
  const std::string number = number_in(step.output);
  EXPECT_EQ(step.output,
            "Read ANSWER, block 1 of player B: player B's value.\n"
            "The seed number for the generator: " +
                number +
                "\n"
                "GAME1.DEK is written: the deck of the number " +
                number +
                " and the name\n"
                "  GAME1.DEK, as tkdkgen makes it.\n"
                "Next: tkdkseal seed GAME1.DEK OUT writes your REVEAL to the new file\n"
                "  OUT; mail it to player B.\n");
  // Blocks are numbered for each player separately: this is A's second block, though B's ANSWER
  // came between the two.
  step = seal(a_, {"seed", "GAME1.DEK", "reveal.txt"});
  EXPECT_EQ(step.status, 0);
  EXPECT_EQ(step.output,
            "Your REVEAL is block 2, kept in GAME1.DEK.seal.\n"
            "reveal.txt holds it: mail it to player B.\n"
            "The joint seed is done: play with the deck file GAME1.DEK as usual.\n");
  // Both of A's mails in one, the COMMIT again first: it is skipped.
  b_.write("both.txt", a_.read("commit.txt") + "\n" + a_.read("reveal.txt"));
  step = seal(b_, {"read", "GAME1.DEK", "both.txt"});
  EXPECT_EQ(step.status, 0);
  // A copy doesn't stop the reading or change the exit status; the REVEAL after it is still taken.
  // `number` is the one from A's report, so this also proves that B arrives at the same number.
  EXPECT_EQ(step.output,
            "Skipped block 1 of player A: a copy of one already read.\n"
            "Read REVEAL, block 2 of player A: it opens player A's COMMIT.\n"
            "The seed number for the generator: " +
                number +
                "\n"
                "GAME1.DEK is written: the deck of the number " +
                number +
                " and the name\n"
                "  GAME1.DEK, as tkdkgen makes it.\n"
                "The joint seed is done: play with the deck file GAME1.DEK as usual.\n");

  // The same deck file on both sides, the generator's own for that number and name, and
  // tkdkcheck passes it.
  EXPECT_EQ(a_.read("GAME1.DEK"), b_.read("GAME1.DEK"));
  TempFolder generated;
  // The generator reads the number and the deck's name from its standard input, one to a line. The
  // name has to match too, as the deck is made from both.
  RunResult made = tk::testing::run_program("tkdkgen", generated.path(), number + "\nGAME1.DEK\n");
  ASSERT_EQ(made.status, 0);
  EXPECT_EQ(generated.read("GAME1.DEK"), a_.read("GAME1.DEK"));
  RunOptions check;
  check.arguments = {"GAME1.DEK"};
  RunResult checked = tk::testing::run_program("tkdkcheck", b_.path(), "", check);
  EXPECT_EQ(checked.status, 0) << checked.output;

  step = seal(b_, {"show", "GAME1.DEK"});
  EXPECT_EQ(step.status, 0);
  EXPECT_EQ(step.output,
            "GAME1.DEK.seal: player B, game " + game_ +
                ", a joint\n"
                "  seed.\n"
                "Blocks sent: 1 ANSWER.\n"
                "Blocks read from player A: 1 to 2.\n"
                "The seed number for the generator: " +
                number +
                "\n"
                "GAME1.DEK holds the deck of the number " +
                number +
                " and the name GAME1.DEK,\n"
                "  as tkdkgen makes it.\n"
                "The joint seed is done: play with the deck file GAME1.DEK as usual.\n");
  // Nothing more to send; a lost block is sent again unchanged.
  step = seal(a_, {"seed", "GAME1.DEK", "more.txt"});
  // The exchange has no further block for A, so this is a refusal by its rules (1) and not a usage
  // or file error (2), and OUT must not be created.
  EXPECT_EQ(step.status, 1);
  EXPECT_FALSE(a_.exists("more.txt"));
  step = seal(a_, {"resend", "GAME1.DEK", "1-2", "again.txt"});
  EXPECT_EQ(step.status, 0);
  EXPECT_EQ(step.output, "again.txt holds blocks 1 to 2, as first sent.\n");
  // Blocks sent again are joined by one empty line's break, in the order of their numbers, and
  // each is the same byte for byte as in its first file.
  EXPECT_EQ(a_.read("again.txt"), a_.read("commit.txt") + "\n" + a_.read("reveal.txt"));
  step = seal(a_, {"resend", "GAME1.DEK", "2", "-"});
  EXPECT_EQ(step.output, a_.read("reveal.txt"));
}

// Damage on the way must cost nothing: the reader's state stays as it was, so the same block
// number can still be read from a good copy.
TEST_F(TwoPlayers, ARefusedBlockChangesNothingAndIsReadWhenSentAgain) {
  ASSERT_EQ(seal(a_, {"seed", "GAME1.DEK", "commit.txt"}).status, 0);
  std::string commit = a_.read("commit.txt");
  std::string damaged = commit;
  // The searched text is 10 characters long, so + 12 lands on the third character after it.
  // `changed` is a reference into `damaged`; `commit` is a separate copy and stays whole for the
  // second try.
  char& changed = damaged[damaged.find("Bytes: 32\n") + 12];  // a character of the body
  // The choice guarantees a real change: writing 'A' every time would leave a character that is
  // already 'A' as it was.
  changed = changed == 'A' ? 'B' : 'A';
  b_.write("damaged.txt", damaged);
  const std::string before = b_.read("GAME1.DEK.seal");
  RunResult step = seal(b_, {"read", "GAME1.DEK", "damaged.txt"});
  EXPECT_EQ(step.status, 1);
  EXPECT_EQ(step.output,
            "E-CHECK: block 1 of player A in damaged.txt is not read: the block was\n"
            "  changed on the way: its check does not match. Nothing has changed; ask\n"
            "  player A to send it again (tkdkseal resend). The blocks after it are\n"
            "  read from a later mail with tkdkseal read GAME1.DEK MAIL.\n"
            "Next: tkdkseal read GAME1.DEK MAIL reads the COMMIT (or, for a sealed\n"
            "  game, the SHUFFLE1) of player A from his mail.\n");
  EXPECT_EQ(b_.read("GAME1.DEK.seal"), before);
  b_.write("commit.txt", commit);
  EXPECT_EQ(seal(b_, {"read", "GAME1.DEK", "commit.txt"}).status, 0);
  // The state file differs now, which shows that the comparison above could have caught a change.
  EXPECT_NE(b_.read("GAME1.DEK.seal"), before);
}

TEST_F(TwoPlayers, AMailThatCannotBeTakenKeepsWhatTheMailsBeforeItGave) {
  ASSERT_EQ(seal(a_, {"seed", "GAME1.DEK", "commit.txt"}).status, 0);
  mail(a_, b_, "commit.txt");
  b_.write("huge.txt", "");
  // One byte over 64 MiB: (64 << 20) + 1 = 67,108,865. The empty file has to be written first
  // because resize_file works on an existing one, and growing it avoids building a string of that
  // size.
  std::filesystem::resize_file(b_.file("huge.txt"), (64u << 20) + 1);
  RunResult step = seal(b_, {"read", "GAME1.DEK", "commit.txt", "huge.txt"});
  // The status is 2 although the first mail was read, so a failing status doesn't mean that
  // nothing was recorded.
  EXPECT_EQ(step.status, 2);
  EXPECT_EQ(step.output,
            "Read COMMIT, block 1 of player A: player A is bound to his value, which\n"
            "  he reveals after your ANSWER.\n"
            "huge.txt is too large to be a mail of the exchange.\n"
            "Next: tkdkseal seed GAME1.DEK OUT writes your ANSWER to the new file\n"
            "  OUT; mail it to player A.\n");
  // The COMMIT is kept: the ANSWER can be made at once.
  EXPECT_EQ(seal(b_, {"seed", "GAME1.DEK", "answer.txt"}).status, 0);
  // Standard input named twice is refused before any mail is read.
  const std::string before = b_.read("GAME1.DEK.seal");
  // The input is a block that could be found if it were read, so the empty output and the
  // unchanged state show that the arguments are checked first.
  step = seal(b_, {"read", "GAME1.DEK", "-", "-"}, a_.read("commit.txt"));
  EXPECT_EQ(step.status, 2);
  EXPECT_EQ(step.output, "");
  // Only the first line is compared, as the usage follows it.
  EXPECT_EQ(step.error_output.substr(0, step.error_output.find('\n')),
            "tkdkseal: standard input (-) is named twice");
  EXPECT_EQ(b_.read("GAME1.DEK.seal"), before);
}

TEST_F(TwoPlayers, ARevealThatDoesNotOpenTheCommitEndsTheExchange) {
  ASSERT_EQ(seal(a_, {"seed", "GAME1.DEK", "commit.txt"}).status, 0);
  mail(a_, b_, "commit.txt");
  ASSERT_EQ(seal(b_, {"read", "GAME1.DEK", "commit.txt"}).status, 0);
  ASSERT_EQ(seal(b_, {"seed", "GAME1.DEK", "answer.txt"}).status, 0);
  // A cheat's REVEAL: a value other than the one committed to, properly chained.
  Block commit = read_blocks(a_.read("commit.txt")).at(0).block;
  // The game, the player, the block number 2 and the check of the block before it all fit, which
  // leaves the value as the one thing wrong. Otherwise the block could be refused for another
  // reason than E-COMMIT.
  Block reveal{commit.game, BlockType::kReveal, 'A', 2, commit.check, Bytes(32, 0x55), {}};
  b_.write("reveal.txt", write_block(reveal));
  RunResult step = seal(b_, {"read", "GAME1.DEK", "reveal.txt"});
  EXPECT_EQ(step.status, 1);
  // Unlike a block damaged on the way, this one is recorded: sending it again can't mend it, and
  // the game stays in dispute.
  EXPECT_EQ(step.output,
            "E-COMMIT: REVEAL, block 2 of player A is refused: the REVEAL does not\n"
            "  open the COMMIT. It is recorded as read, and the game is in dispute.\n"
            "The exchange has ended without a seed number (E-COMMIT): agree with\n"
            "  player A on what to do; a new joint seed needs a new game.\n");
  EXPECT_FALSE(b_.exists("GAME1.DEK"));
  // A separate run still knows of the dispute, so it was kept in the state file and not just
  // reported.
  step = seal(b_, {"show", "GAME1.DEK"});
  EXPECT_NE(step.output.find("In dispute: E-COMMIT, the REVEAL does not open the COMMIT.\n"),
            std::string::npos);
}

TEST(Sealer, RefusesAWrongCommandLineWithItsUsage) {
  TempFolder folder;
  const std::string usage =
      "Usage: tkdkseal new DECK A|B\n"
      "   or: tkdkseal seed DECK OUT\n"
      "   or: tkdkseal read DECK MAIL...\n"
      "   or: tkdkseal resend DECK SEQ[-SEQ] OUT\n"
      "   or: tkdkseal show DECK\n"
      "   or: tkdkseal shuffle DECK OUT\n"
      "   or: tkdkseal deal DECK POSITIONS OUT\n"
      "   or: tkdkseal reveal DECK POSITIONS OUT\n"
      "   or: tkdkseal play DECK POSITIONS OUT\n"
      "   or: tkdkseal prove DECK POSITIONS OUT\n"
      "   or: tkdkseal audit DECK OUT\n"
      "   or: tkdkseal --help | --version\n"
      "More: tkdkseal --help\n";
  // Each case pairs the arguments with the problem expected after "tkdkseal: ". The folder stays
  // empty, so the cases naming GAME1.DEK also show that arguments are judged before the state file
  // is looked for.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no command named"},
      {{"cut", "GAME1.DEK"}, "unknown command cut"},
      {{"deal", "GAME1.DEK"}, "deal takes DECK POSITIONS OUT"},
      {{"deal", "GAME1.DEK", "201-", "OUT"},
       "POSITIONS: \"201-\" is no position from 201 to 362, nor a range"},
      {{"new", "GAME1.DEK", "C"}, "the player is A or B, not C"},
      {{"new", "GAME1.DEK"}, "new takes DECK A|B"},
      {{"read", "GAME1.DEK"}, "read takes DECK MAIL..."},
      {{"resend", "GAME1.DEK", "2-1", "OUT"},
       "SEQ is a block number, or two joined by '-' (1-2), not 2-1"},
  };
  for (const auto& [arguments, problem] : cases) {
    RunResult run = seal(folder, arguments);
    EXPECT_EQ(run.status, 2) << problem;
    EXPECT_EQ(run.output, "");
    // The problem and the usage go to standard error in full, while standard output stays empty
    // for whatever reads it.
    EXPECT_EQ(run.error_output, "tkdkseal: " + problem + "\n" + usage);
  }
  RunResult help = seal(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  // sealer_help() is called in the test's own process, so the program's output is held against the
  // function and the text isn't repeated here.
  EXPECT_EQ(help.output, sealer_help());
  EXPECT_EQ(seal(folder, {"--version"}).output, "tkdkseal (Talvek PBEM suite) 1.0.0\n");
}

TEST(Sealer, CannotMakeAStateTwiceNorWriteOverAFile) {
  TempFolder folder;
  ASSERT_EQ(seal(folder, {"new", "GAME1.DEK", "A"}).status, 0);
  const std::string state = folder.read("GAME1.DEK.seal");
  // Naming the other player makes no difference: an existing state is enough to refuse.
  RunResult again = seal(folder, {"new", "GAME1.DEK", "B"});
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.output,
            "GAME1.DEK.seal exists already: a game's state is never made again, since\n"
            "  a new seed would give blocks that the other player cannot take.\n");
  folder.write("OUT", "mine");
  RunResult seed = seal(folder, {"seed", "GAME1.DEK", "OUT"});
  EXPECT_EQ(seed.status, 2);
  EXPECT_EQ(seed.output, "OUT exists already: a block is written only to a new file.\n");
  EXPECT_EQ(folder.read("OUT"), "mine");
  // The refusal must come before the COMMIT is recorded; otherwise the state would count a block
  // as sent that no file holds.
  EXPECT_EQ(folder.read("GAME1.DEK.seal"), state);
  // Here there is a deck file but no state, and `new` refuses that as well, leaving no state file
  // behind.
  folder.write("OLD.DEK", "a deck of another game");
  EXPECT_EQ(seal(folder, {"new", "OLD.DEK", "A"}).status, 2);
  EXPECT_FALSE(folder.exists("OLD.DEK.seal"));
  RunResult missing = seal(folder, {"show", "NONE.DEK"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.output,
            "NONE.DEK.seal cannot be read: File not found. The file does not exist:\n"
            "  check its name and the folder the program runs in.\n"
            "A game's state is made with: tkdkseal new NONE.DEK A (or B)\n");
}

}  // namespace
}  // namespace tk::sealer
