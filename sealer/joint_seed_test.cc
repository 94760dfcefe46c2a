// The joint seed against the published values: the three blocks byte for byte, the joint
// result and its number; and every seed number, which the generator records exactly and reads
// back in its own class.

#include "sealer/joint_seed.h"

#include <gtest/gtest.h>

#include <bit>
#include <sstream>

#include "common/console/answer.h"
#include "common/console/number_text.h"
#include "common/deck/shuffle.h"
#include "sealer/exchange.h"
#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::bytes32;
using testing::published_player;
using testing::vector_block;
using testing::vector_bytes;
using testing::vector_text;

// Plays the exchange between two PlayerState objects and compares each block and result with the
// published vectors, then recomputes the result from the raw values and carries the number on
// through parsing, seeding and shuffling. send_next and block_of join the two sides: one turns a
// player's next step into text, the other reads that text back into the block that take_block
// gets. The last test covers the full range of v and needs no vectors.
constexpr std::string_view kSection = "joint seed";

// The EXPECT lines report without stopping, so at(0) matters: with no items it throws instead of
// reading past the end.
Block block_of(const std::string& text) {
  std::vector<ReadItem> items = read_blocks(text);
  EXPECT_EQ(items.size(), 1u);
  EXPECT_EQ(items.at(0).code, Code::kNone);
  return items.at(0).block;
}

// Sends this player's next joint-seed block and checks its type.
std::string send_next(PlayerState& state, BlockType type) {
  // Asked before the body is built, since joint_block_body changes the fields that
  // next_joint_block reads.
  std::optional<BlockType> next = next_joint_block(state);
  EXPECT_EQ(next, type);
  return send_block(state, type, joint_block_body(state, type));
}

TEST(JointSeed, MakesThePublishedExchangeByteForByte) {
  PlayerState a = published_player('A');
  PlayerState b = published_player('B');

  std::string commit = send_next(a, BlockType::kCommit);
  EXPECT_EQ(commit, vector_block(kSection, 0));
  EXPECT_EQ(to_hex(*a.commitment), vector_text(kSection, "C (commitment)"));
  EXPECT_EQ(take_block(b, block_of(commit)).outcome, Outcome::kTaken);
  // B holds the commitment but has no r_b yet, so there is nothing to compute from.
  EXPECT_FALSE(known_seed_number(b));

  std::string answer = send_next(b, BlockType::kAnswer);
  EXPECT_EQ(answer, vector_block(kSection, 1));
  EXPECT_EQ(to_hex(*b.r_b), vector_text(kSection, "r_B"));
  EXPECT_EQ(take_block(a, block_of(answer)).outcome, Outcome::kTaken);
  // A knows the number first, before he reveals.
  EXPECT_EQ(known_seed_number(a), vector_text(kSection, "seed number"));
  // Now B has r_b, but r_a is missing and only player A can derive it from his seed.
  EXPECT_FALSE(known_seed_number(b));

  std::string reveal = send_next(a, BlockType::kReveal);
  EXPECT_EQ(reveal, vector_block(kSection, 2));
  EXPECT_EQ(to_hex(*a.r_a), vector_text(kSection, "r_A"));
  EXPECT_EQ(take_block(b, block_of(reveal)).outcome, Outcome::kTaken);
  EXPECT_EQ(known_seed_number(b), vector_text(kSection, "seed number"));

  // A has sent two blocks and B one, so neither has a joint-seed block left.
  EXPECT_FALSE(next_joint_block(a));
  EXPECT_FALSE(next_joint_block(b));
}

TEST(JointSeed, GivesThePublishedResultAndTheGeneratorsDeck) {
  GameId game;
  Bytes id = vector_bytes("inputs", "game_id");
  std::copy(id.begin(), id.end(), game.begin());
  Bytes32 r_a = bytes32(vector_bytes(kSection, "r_A"));
  Bytes32 r_b = bytes32(vector_bytes(kSection, "r_B"));
  Bytes32 commitment = commitment_of(game, r_a);
  Bytes32 result = joint_result(game, commitment, r_a, r_b);
  EXPECT_EQ(to_hex(result), vector_text(kSection, "J"));
  unsigned v = joint_value(result);
  EXPECT_EQ(std::to_string(v), vector_text(kSection, "v"));
  std::string number = seed_number_text(v);
  EXPECT_EQ(number, vector_text(kSection, "seed number"));

  double seed = parse_number_answer(number).value;
  RandomGenerator random;
  seed_random(random, seed);
  EXPECT_EQ(std::to_string(random.state), vector_text(kSection, "generator state after seeding"));
  DeckArray deck = shuffled_deck(recorded_seed(seed));
  std::ostringstream first, last;
  // Entries are named from 1 and the array starts at 0, hence c - 1; entry 153 is deck[152].
  for (int c = 1; c <= 10; ++c) first << (c > 1 ? " " : "") << deck[c - 1];
  for (int c = 153; c <= 162; ++c) last << (c > 153 ? " " : "") << deck[c - 1];
  EXPECT_EQ(first.str(),
            vector_text(kSection, "deck array entries 1..10 (the generator's shuffle)"));
  EXPECT_EQ(last.str(), vector_text(kSection, "deck array entries 153..162"));
}

TEST(JointSeed, WritesThePublishedSeedNumbersOfOtherValues) {
  for (unsigned v : {0u, 1u, 2u, 16u, 32767u, 65535u}) {
    EXPECT_EQ(seed_number_text(v), vector_text("seed numbers for other values of v",
                                               "seed number for v " + std::to_string(v)));
  }
}

TEST(JointSeed, EverySeedNumberIsRecordedAsTypedAndShufflesInItsOwnClass) {
  std::vector<bool> seen(65536);
  for (unsigned v = 0; v < 65536; ++v) {
    std::string text = seed_number_text(v);
    ASSERT_LE(text.size(), 9u) << v;
    double typed = parse_number_answer(text).value;
    double recorded = recorded_seed(typed);
    // The deck file's Number line holds the text as typed, and reads back as the same number.
    ASSERT_EQ(number_text(recorded), " " + text + " ") << v;
    ASSERT_EQ(parse_number_answer(number_text(recorded)).value, typed) << v;
    std::uint64_t bits = std::bit_cast<std::uint64_t>(recorded);
    unsigned high = static_cast<unsigned>(bits >> 48) & 0xffff;
    unsigned middle = static_cast<unsigned>(bits >> 32) & 0xffff;
    // For numbers from 1 up to 1.0625 the top 16 bits of the double are 0x3ff0 and the next 16 are
    // the whole part of (number - 1) * 2^20, which must be v. For v = 1 the text is 1.0000014,
    // 0.0000014 * 2^20 is about 1.47, and 0x3ff0 ^ 1 = 0x3ff1.
    ASSERT_EQ(high ^ middle, 0x3ff0u ^ v) << v;
    seen[high ^ middle] = true;
  }
  // A shared class would mark one entry twice and leave another unmarked.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 65536);
}

}  // namespace
}  // namespace tk::sealer
