// A sealed game's moves and reads killed right after each call of the file system that they
// make (the fault library of the tests): the state file is the old one or the new one, whole,
// and a block is never in its file without the state that made it.

#include <gtest/gtest.h>

#include <csignal>

#include "sealer/state.h"
#include "tests/run_program.h"

namespace tk::sealer {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

constexpr char kDeck[] = "GAME1.DEK";
constexpr char kState[] = "GAME1.DEK.seal";

RunResult seal(const TempFolder& folder, const std::vector<std::string>& arguments,
               const std::string& fault = "") {
  RunOptions options;
  options.arguments = arguments;
  options.fault = fault;
  return tk::testing::run_program("tkdkseal", folder.path(), "", options);
}

// Makes `command` (its block to "OUT", or none for a read of "MAIL") from the state of
// `folder`, in a fresh copy of it, once killed after each call of the file system in turn until
// a run goes through; each kill leaves the old state or the new one, and OUT only beside the
// new one, holding its block. Then the command is made in `folder` itself; returns its block.
std::string kill_at_each_call(const TempFolder& folder, const std::vector<std::string>& command) {
  const std::string old_state = folder.read(kState);
  const std::string mail = folder.exists("MAIL") ? folder.read("MAIL") : "";
  EXPECT_EQ(seal(folder, command).status, 0) << command[0];
  const std::string new_state = folder.read(kState);
  const std::string block = folder.exists("OUT") ? folder.read("OUT") : "";
  int kills = 0;
  for (int n = 1; n < 5000; ++n) {
    SCOPED_TRACE(command[0] + ", killed after call " + std::to_string(n));
    TempFolder copy;
    copy.write(kState, old_state);
    if (!mail.empty()) copy.write("MAIL", mail);
    RunResult run = seal(copy, command, "fs * " + std::to_string(n) + " kill");
    const std::string state = copy.read(kState);
    EXPECT_TRUE(state == old_state || state == new_state);
    EXPECT_TRUE(load_state(copy.file(kState)));
    if (copy.exists("OUT")) {
      EXPECT_EQ(state, new_state) << "a block was left before its state was written";
      EXPECT_EQ(copy.read("OUT"), block);
    }
    if (run.status != 128 + SIGKILL) {
      EXPECT_EQ(run.status, 0) << run.output;
      break;
    }
    ++kills;
  }
  EXPECT_GT(kills, 10) << command[0];
  return block;
}

// The players' folders with the deck sealed, and the passing of a mail between them.
class KilledMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(seal(a_, {"new", kDeck, "A"}).status, 0);
    ASSERT_EQ(seal(b_, {"new", kDeck, "B"}).status, 0);
  }

  // The move in `from`, each of its calls killed in turn when `killed`, then the other's read.
  void mail(const TempFolder& from, const TempFolder& to, const std::vector<std::string>& move,
            bool killed) {
    std::string block;
    if (killed) {
      block = kill_at_each_call(from, move);
    } else {
      ASSERT_EQ(seal(from, move).status, 0);
      block = from.read("OUT");
    }
    std::remove(from.file("OUT").c_str());
    to.write("MAIL", block);
    if (killed) {
      kill_at_each_call(to, {"read", kDeck, "MAIL"});
    } else {
      ASSERT_EQ(seal(to, {"read", kDeck, "MAIL"}).status, 0);
    }
    std::remove(to.file("MAIL").c_str());
  }

  TempFolder a_;
  TempFolder b_;
};

TEST_F(KilledMoves, TheShufflesAndTheirReads) {
  mail(a_, b_, {"shuffle", kDeck, "OUT"}, true);
  mail(b_, a_, {"shuffle", kDeck, "OUT"}, true);
}

TEST_F(KilledMoves, ASlotProofAndADeal) {
  mail(a_, b_, {"shuffle", kDeck, "OUT"}, false);
  mail(b_, a_, {"shuffle", kDeck, "OUT"}, false);
  mail(b_, a_, {"prove", kDeck, "206", "OUT"}, true);
  mail(a_, b_, {"deal", kDeck, "206", "OUT"}, true);
}

TEST_F(KilledMoves, ARevealAPlayAndTheAudit) {
  mail(a_, b_, {"shuffle", kDeck, "OUT"}, false);
  mail(b_, a_, {"shuffle", kDeck, "OUT"}, false);
  mail(b_, a_, {"deal", kDeck, "201", "OUT"}, false);
  mail(b_, a_, {"reveal", kDeck, "211-212", "OUT"}, true);
  mail(a_, b_, {"play", kDeck, "201", "OUT"}, true);
  mail(a_, b_, {"audit", kDeck, "OUT"}, true);
  // The game came through whole: B's audit of A passed.
  std::optional<PlayerState> state = load_state(b_.file(kState));
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->audit_read);
  EXPECT_EQ(state->dispute, Code::kNone);
  EXPECT_EQ(b_.read(kDeck), a_.read(kDeck));
}

}  // namespace
}  // namespace tk::sealer
