// tkdkseal killed in the middle of a step: at each write and each emptying open of any file
// (the fault library of the tests), the state file is the old one or the new one, whole, and no
// block is ever shown or left in a file without the state that sent it.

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

// Runs `arguments` in a copy of `folder` once for each fault point, killed there, and checks
// what each kill left; returns how many kills there were before the step ran through.
int kill_at_each_point(const TempFolder& folder, const std::vector<std::string>& arguments,
                       const std::string& out, const std::string& event) {
  const std::string old_state = folder.read("GAME1.DEK.seal");
  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(event + " " + std::to_string(n));
    TempFolder copy;
    copy.write("GAME1.DEK.seal", old_state);
    if (folder.exists("mail.txt")) copy.write("mail.txt", folder.read("mail.txt"));
    RunResult run = seal(copy, arguments, event + " * " + std::to_string(n) + " kill");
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
    if (n > 200) {
      ADD_FAILURE() << "the step never ran through";
      return kills;
    }
  }
}

TEST(SealerPosix, AKillAtAnyWriteLeavesTheOldStateOrTheNewOne) {
  TempFolder a, b;
  ASSERT_EQ(seal(a, {"new", "GAME1.DEK", "A"}).status, 0);
  ASSERT_EQ(seal(b, {"new", "GAME1.DEK", "B"}).status, 0);
  for (const char* event : {"write", "shorten"}) {
    EXPECT_GT(kill_at_each_point(a, {"seed", "GAME1.DEK", "commit.txt"}, "commit.txt", event), 0);
    EXPECT_GT(kill_at_each_point(a, {"seed", "GAME1.DEK", "-"}, "", event), 0);
  }
  ASSERT_EQ(seal(a, {"seed", "GAME1.DEK", "commit.txt"}).status, 0);
  b.write("mail.txt", a.read("commit.txt"));
  for (const char* event : {"write", "shorten"}) {
    EXPECT_GT(kill_at_each_point(b, {"read", "GAME1.DEK", "mail.txt"}, "", event), 0);
  }
}

}  // namespace
}  // namespace tk::sealer
