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

void mail(const TempFolder& from, const std::vector<std::string>& move, const TempFolder& to) {
  ASSERT_EQ(seal(from, move).status, 0);
  to.write("MAIL", from.read("OUT"));
  std::remove(from.file("OUT").c_str());
  ASSERT_EQ(seal(to, {"read", kDeck, "MAIL"}).status, 0);
}

TEST(SealedMoveKilled, LeavesTheOldStateOrTheNewAndNoBlockWithoutIt) {
  TempFolder a;
  TempFolder b;
  ASSERT_EQ(seal(a, {"new", kDeck, "A"}).status, 0);
  ASSERT_EQ(seal(b, {"new", kDeck, "B"}).status, 0);
  mail(a, {"shuffle", kDeck, "OUT"}, b);
  mail(b, {"shuffle", kDeck, "OUT"}, a);
  const std::vector<std::string> deal = {"deal", kDeck, "206-210", "OUT"};
  // B proves the slots first, so A may deal them; the made move gives the new state.
  mail(b, {"prove", kDeck, "206-210", "OUT"}, a);
  const std::string proven_state = a.read(kState);
  ASSERT_EQ(seal(a, deal).status, 0);
  const std::string new_state = a.read(kState);
  const std::string block = a.read("OUT");
  int kills = 0;
  for (const char* event : {"write", "shorten"}) {
    for (int nth = 1; nth <= 8; ++nth) {
      std::string fault = std::string(event) + " .tkseal-* " + std::to_string(nth) + " kill";
      SCOPED_TRACE(fault);
      a.write(kState, proven_state);
      std::remove(a.file("OUT").c_str());
      RunResult run = seal(a, deal, fault);
      if (run.status == 128 + SIGKILL) ++kills;
      std::string state = a.read(kState);
      EXPECT_TRUE(state == proven_state || state == new_state);
      if (a.exists("OUT")) {
        EXPECT_EQ(state, new_state);
        EXPECT_EQ(a.read("OUT"), block);
      }
      // Whatever was left, the game goes on: the move made again, or its block sent again.
      std::remove(a.file("OUT").c_str());
      RunResult again = seal(
          a, state == new_state ? std::vector<std::string>{"resend", kDeck, "2", "OUT"} : deal);
      EXPECT_EQ(again.status, 0) << again.output;
      EXPECT_EQ(a.read("OUT"), block);
    }
  }
  EXPECT_GE(kills, 4);
}

}  // namespace
}  // namespace tk::sealer
