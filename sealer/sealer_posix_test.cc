// tkdkseal killed in the middle of a step: right after each call of the file system that the
// step makes (the fault library of the tests), the state file is the old one or the new one,
// whole, and no block is ever shown or left in a file without the state that sent it.

#include <gtest/gtest.h>

#include "sealer/armour.h"
#include "sealer/state.h"
#include "tests/run_program.h"

namespace tk::sealer {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

constexpr int kKilled = 128 + 9;

RunResult seal(const TempFolder& folder, std::vector<std::string> arguments,
               const std::string& fault = "") {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.fault = fault;
  return tk::testing::run_program("tkdkseal", folder.path(), "", options);
}

PlayerState state_in(const TempFolder& folder) {
  std::optional<PlayerState> state = load_state(folder.file("GAME1.DEK.seal"));
  EXPECT_TRUE(state) << "the state file is not whole";
  return state.value_or(PlayerState{});
}

// Runs `arguments` in a copy of `folder` once for each call of the file system that the step
// makes, killed right after it, and checks what each kill left; returns how many kills there
// were before the step ran through.
int kill_at_each_call(const TempFolder& folder, const std::vector<std::string>& arguments,
                      const std::string& out) {
  const std::string old_state = folder.read("GAME1.DEK.seal");
  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    TempFolder copy;
    copy.write("GAME1.DEK.seal", old_state);
    if (folder.exists("mail.txt")) copy.write("mail.txt", folder.read("mail.txt"));
    RunResult run = seal(copy, arguments, "fs * " + std::to_string(n) + " kill");
    PlayerState state = state_in(copy);
    const bool old = copy.read("GAME1.DEK.seal") == old_state;
    if (run.status != kKilled) {
      EXPECT_EQ(run.status, 0) << run.output << run.error_output;
      return kills;
    }
    ++kills;
    // A block in OUT or on the screen is one the state has sent.
    std::vector<std::string> shown;
    if (!out.empty() && copy.exists(out)) shown.push_back(copy.read(out));
    if (run.output.find("-----BEGIN") != std::string::npos) shown.push_back(run.output);
    for (const std::string& text : shown) {
      EXPECT_FALSE(old) << "a block was shown before its state was written";
      EXPECT_FALSE(state.sent.empty());
      if (!state.sent.empty()) {
        EXPECT_EQ(text, state.sent.back().text);
      }
    }
    if (n > 2000) {
      ADD_FAILURE() << "the step never ran through";
      return kills;
    }
  }
}

TEST(SealerPosix, AKillAfterAnyCallLeavesTheOldStateOrTheNewOne) {
  TempFolder a, b;
  ASSERT_EQ(seal(a, {"new", "GAME1.DEK", "A"}).status, 0);
  ASSERT_EQ(seal(b, {"new", "GAME1.DEK", "B"}).status, 0);
  EXPECT_GT(kill_at_each_call(a, {"seed", "GAME1.DEK", "commit.txt"}, "commit.txt"), 0);
  EXPECT_GT(kill_at_each_call(a, {"seed", "GAME1.DEK", "-"}, ""), 0);
  ASSERT_EQ(seal(a, {"seed", "GAME1.DEK", "commit.txt"}).status, 0);
  b.write("mail.txt", a.read("commit.txt"));
  EXPECT_GT(kill_at_each_call(b, {"read", "GAME1.DEK", "mail.txt"}, ""), 0);
}

}  // namespace
}  // namespace tk::sealer
