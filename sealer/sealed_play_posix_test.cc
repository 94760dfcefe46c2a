// A kill at each file write of a move: the player's state is the old one or the new one, and a
// block is never in its file unless the state that made it is written.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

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

// Makes `command` (its OUT named "OUT", or none for a read) in `folder` once with a kill at
// each of the first writes and cuts of the program's new files, from the same state each time:
// the state left is the old or the new one, and OUT, when there, is the block of the new one.
// Then the command is made whole; returns the block it wrote ("" for a read).
std::string kill_each_write(const TempFolder& folder, const std::vector<std::string>& command) {
  const bool writes_out = command.back() == "OUT";
  const std::string old_state = folder.read(kState);
  EXPECT_EQ(seal(folder, command).status, 0) << command[0];
  const std::string new_state = folder.read(kState);
  const std::string block = writes_out ? folder.read("OUT") : "";
  int kills = 0;
  for (const char* event : {"write", "shorten"}) {
    for (int nth = 1; nth <= 6; ++nth) {
      std::string fault = std::string(event) + " .tkseal-* " + std::to_string(nth) + " kill";
      SCOPED_TRACE(command[0] + ": " + fault);
      folder.write(kState, old_state);
      std::remove(folder.file("OUT").c_str());
      if (seal(folder, command, fault).status == 128 + SIGKILL) ++kills;
      std::string state = folder.read(kState);
      EXPECT_TRUE(state == old_state || state == new_state);
      if (folder.exists("OUT")) {
        EXPECT_EQ(state, new_state);
        EXPECT_EQ(folder.read("OUT"), block);
      }
    }
  }
  EXPECT_GE(kills, 2) << command[0];
  folder.write(kState, new_state);
  std::remove(folder.file("OUT").c_str());
  if (writes_out) folder.write("OUT", block);
  // The deck files are written again from the state.
  EXPECT_EQ(seal(folder, {"show", kDeck}).status, 0);
  return block;
}

TEST(SealedMoveKilled, LeavesTheOldStateOrTheNewAndNoBlockWithoutIt) {
  TempFolder a;
  TempFolder b;
  ASSERT_EQ(seal(a, {"new", kDeck, "A"}).status, 0);
  ASSERT_EQ(seal(b, {"new", kDeck, "B"}).status, 0);
  auto mail = [&](const TempFolder& from, const TempFolder& to,
                  const std::vector<std::string>& move) {
    std::string block = kill_each_write(from, move);
    std::remove(from.file("OUT").c_str());
    to.write("MAIL", block);
    kill_each_write(to, {"read", kDeck, "MAIL"});
  };
  mail(a, b, {"shuffle", kDeck, "OUT"});
  mail(b, a, {"shuffle", kDeck, "OUT"});
  mail(b, a, {"prove", kDeck, "206-207", "OUT"});
  mail(a, b, {"deal", kDeck, "206-207", "OUT"});
  mail(b, a, {"reveal", kDeck, "211", "OUT"});
  mail(b, a, {"play", kDeck, "206", "OUT"});
  mail(a, b, {"audit", kDeck, "OUT"});
  // The game came through whole: B's audit of A passed, so A's shuffle and cards were his.
  std::optional<PlayerState> state = load_state(b.file(kState));
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->audit_read);
  EXPECT_EQ(state->dispute, Code::kNone);
  EXPECT_EQ(b.read(kDeck), a.read(kDeck));
}

}  // namespace
}  // namespace tk::sealer
