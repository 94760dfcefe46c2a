// The state file: every field of a player's state written and read back the same, anything
// else refused, and the file replaced whole.

#include "sealer/state.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "sealer/exchange.h"
#include "sealer/joint_seed.h"
#include "sealer/vectors_test_helper.h"
#include "tests/run_program.h"

namespace tk::sealer {
namespace {

using testing::published_player;

// Builds player states, takes them through text and through files in a temporary folder, and
// expects the same state back, or a refusal once the text is damaged. full_state supplies the rich
// case to all three tests. The save test compares a loaded state with a second call of it, so it
// must give an equal state each time. Fields are filled with differing bytes so that two of them
// swapped in the text would show.
Bytes32 filled(std::uint8_t value) {
  Bytes32 bytes;
  bytes.fill(value);
  return bytes;
}

// A state with every field in use, as a sealed game far on would have it.
PlayerState full_state() {
  PlayerState state = published_player('A');
  send_block(state, BlockType::kCommit, joint_block_body(state, BlockType::kCommit));
  send_block(state, BlockType::kShares, Bytes(100, 0x48));
  state.kind = Kind::kSealed;
  state.pa = filled(1);
  state.pb = filled(2);
  // x1 runs from 0 up to 161 and x2 from 255 down to 94, so they differ at every index. The values
  // are appended, so both lists must be empty before: parse_state takes 0 or 162 entries.
  for (int i = 0; i < kPositions; ++i) {
    state.x1.push_back(filled(static_cast<std::uint8_t>(i)));
    state.x2.push_back(filled(static_cast<std::uint8_t>(255 - i)));
  }
  state.read_checks = {filled(3), filled(4), filled(5)};
  // The first, sixth and last positions, 201, 206 and 362, cover both ends of the range and leave
  // gaps for which no line is written.
  state.positions[0] = {'H', 0, 66, true};
  state.positions[5] = {0, 'H', 156, false};
  state.positions[161] = {'R', 'R', 1, true};
  state.dispute = Code::kAuditCard;
  state.audit_sent = true;
  state.audit_read = true;
  state.other_seed = filled(6);
  state.r_b = filled(7);
  state.r_a = filled(8);
  return state;
}

TEST(State, WritesEveryFieldAndReadsItBackTheSame) {
  for (const PlayerState& state : {published_player('B'), published_player('A'), full_state()}) {
    std::string text = state_text(state);
    std::optional<PlayerState> back = parse_state(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, state);
    // Writing the parsed state again must give the same text, which equal states alone would not
    // show.
    EXPECT_EQ(state_text(*back), text);
  }
}

TEST(State, RefusesATextThatIsNotWhole) {
  const std::string text = state_text(full_state());
  // Changes the first occurrence only. A pattern that is not found is reported, since the case
  // would then damage nothing.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  // The patterns are pieces of full_state's text and must follow any change to it. "position 201"
  // repeats index 0 and so breaks the rising order; "sent 3" makes the reader look for a third
  // block where "end" stands; the cut of 4 characters takes off "end" and its line feed.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"another first line", changed("tkdkseal state 1", "tkdkseal state 2")},
      {"a letter C", changed("letter A", "letter C")},
      {"a field missing", changed("audit-read yes\n", "")},
      {"an unknown kind", changed("kind sealed", "kind open")},
      {"a short seed", changed("seed 01", "seed ")},
      {"a transport code as dispute", changed("dispute E-AUDIT-CARD", "dispute E-CHECK")},
      {"a shuffle of 161 entries", changed("x1 0000", "x1 ")},
      {"positions out of order", changed("position 206", "position 201")},
      {"an empty position", changed("position 206 mine - theirs H card 156 proven no",
                                    "position 206 mine - theirs - card - proven no")},
      {"a card 163", changed("card 156", "card 163")},
      {"a block sent changed", changed("uCloiE1t", "uCloiE1s")},
      {"a block's check changed", changed("block 1 19", "block 1 18")},
      {"a block missing", changed("sent 2", "sent 3")},
      {"no end", text.substr(0, text.size() - 4)},
      {"more after the end", text + "x\n"},
      {"no last line feed", text.substr(0, text.size() - 1)},
  };
  for (const auto& [name, bad] : damaged) {
    EXPECT_FALSE(parse_state(bad)) << name;
  }
}

TEST(State, SavesAFreshFileOnceAndReplacesItWhole) {
  tk::testing::TempFolder folder;
  const std::string path = folder.file("GAME1.DEK.seal");
  PlayerState state = published_player('A');
  save_state(path, state, true);
  EXPECT_EQ(load_state(path), state);
  // The second fresh save must fail and, as the load after it shows, leave the first state in
  // place.
  try {
    save_state(path, full_state(), true);
    ADD_FAILURE() << "a fresh state was written over the old one";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), kFileAlreadyExists);
  }
  EXPECT_EQ(load_state(path), state);
  save_state(path, full_state());
  EXPECT_EQ(load_state(path), full_state());
  // The first two lines are right and the rest is absent: such a file gives no state but raises
  // nothing, unlike the missing file below.
  folder.write("other.seal", "tkdkseal state 1\nletter A\n");
  EXPECT_FALSE(load_state(folder.file("other.seal")));
  try {
    load_state(folder.file("missing.seal"));
    ADD_FAILURE() << "a missing state was read";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), kFileNotFound);
  }
}

}  // namespace
}  // namespace tk::sealer
