// The shuffle's states, draws and decks for known seeds, its bounds and the bits of the seed that
// count, and that every seed gives a permutation of the deck.

#include "common/deck/shuffle.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tk {
namespace {

// Checks the generator and the shuffle against fixed numbers, then checks broader rules over many
// seeds. The first test follows one seed through its state, its draws and their indexes to the
// deck, so a failure shows which stage changed. The later loops compare two ways of reaching one
// result, or a sorted deck with the unshuffled one. Deck slices are asked for by card number, both
// ends included.
std::vector<int> entries(const DeckArray& deck, int first, int last) {
  return std::vector<int>(deck.begin() + (first - 1), deck.begin() + last);
}

// A fresh generator's low eight bits are 0 (327680 is 1280 * 256), so the result depends on the
// seed alone.
std::uint32_t seeded_state(double seed) {
  RandomGenerator random;
  seed_random(random, seed);
  return random.state;
}

TEST(ShuffleTest, SeedOneGivesTheWorkedDrawsAndDeck) {
  RandomGenerator random;
  EXPECT_EQ(random.state, 327680u);
  seed_random(random, 1.0);
  // The upper bits of 1.0 are 0x3FF0 and 0x0000; their xor, moved up eight bits, is 0x3FF000.
  EXPECT_EQ(random.state, 4190208u);

  struct Draw {
    std::uint32_t state;
    double fraction;
    int index;
  };
  const Draw expected[] = {
      {12832451, 0.7648736835, 124}, {1769082, 0.1054455042, 18}, {10292053, 0.6134541631, 100},
      {15732932, 0.9377558231, 152}, {1801335, 0.1073679328, 18}, {1819998, 0.1084803343, 18},
  };
  for (const Draw& want : expected) {
    std::uint32_t state = draw(random);
    EXPECT_EQ(state, want.state);
    // The fractions are listed to ten decimals, so the tolerance is half a unit of the last one.
    EXPECT_NEAR(draw_fraction(state), want.fraction, 5e-11);
    EXPECT_EQ(draw_index(state), want.index);
  }

  DeckArray deck = shuffled_deck(1.0);
  EXPECT_EQ(entries(deck, 1, 10), (std::vector<int>{80, 139, 115, 74, 25, 145, 57, 134, 75, 47}));
  EXPECT_EQ(entries(deck, 153, 162), (std::vector<int>{94, 32, 64, 144, 98, 131, 39, 20, 45, 160}));

  // The cards lying at positions 1..10, read the other way round through the array.
  std::vector<int> cards_at;
  for (int position = 1; position <= 10; ++position) {
    // The array is indexed by card, so a position has to be searched for: position 1 is found at
    // offset 35, which is card 36.
    auto found = std::find(deck.begin(), deck.end(), position);
    cards_at.push_back(static_cast<int>(found - deck.begin()) + 1);
  }
  EXPECT_EQ(cards_at, (std::vector<int>{36, 95, 62, 64, 151, 85, 100, 112, 78, 91}));
}

TEST(ShuffleTest, FurtherSeedsGiveTheirStatesAndDecks) {
  struct Case {
    double seed;
    std::uint32_t state;
    std::vector<int> first_ten;
  };
  // 0.1 exercises the xor with a nonzero middle word: 0x3FB9 ^ 0x9999 is 0xA620, and times 256
  // that is 10887168.
  const Case cases[] = {
      {-1.0, 12578816, {60, 29, 112, 87, 37, 114, 28, 132, 62, 91}},
      {0.1, 10887168, {82, 122, 49, 151, 144, 101, 50, 80, 90, 124}},
      {12345.678, 6036992, {84, 94, 83, 125, 86, 12, 97, 109, 18, 43}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    EXPECT_EQ(seeded_state(c.seed), c.state);
    EXPECT_EQ(entries(shuffled_deck(c.seed), 1, 10), c.first_ten);
  }
}

TEST(ShuffleTest, BoundsSeedTheirStates) {
  EXPECT_EQ(seeded_state(-32768.0), 12640256u);
  EXPECT_EQ(seeded_state(32768.0), 4251648u);
}

TEST(ShuffleTest, SeedingKeepsTheLowStateBits) {
  RandomGenerator random{0x1234AB};
  seed_random(random, 1.0);
  // 0xAB stays from the old state, while 0x1234 gives way to 0x3FF0.
  EXPECT_EQ(random.state, 0x3FF0ABu);
}

TEST(ShuffleTest, OnlyTheUpperHalfOfTheSeedBitsCounts) {
  // 1.0000001 differs from 1 only in the low 32 bits; 1.000001 also in bits 47..32.
  EXPECT_EQ(shuffled_deck(1.0000001), shuffled_deck(1.0));
  // The added millionth sets bit 32, so the seeded state is 0x3FF100 instead of 0x3FF000.
  EXPECT_NE(shuffled_deck(1.000001), shuffled_deck(1.0));
}

TEST(ShuffleTest, NegatedSeedDrawsDifferByExactlyOneHalf) {
  for (double seed : {1.0, 0.1, 12345.678, 32768.0, 1.5e-17}) {
    SCOPED_TRACE(seed);
    RandomGenerator plus, minus;
    seed_random(plus, seed);
    // The sign bit lands in bit 23 of the state. An odd multiplier keeps a difference of 2^23
    // unchanged modulo 2^24, so it lasts through every draw.
    seed_random(minus, -seed);
    for (int n = 0; n < 2 * kSwapSteps; ++n) {
      float up = draw_fraction(draw(plus));
      float down = draw_fraction(draw(minus));
      ASSERT_EQ(up > down ? up - down : down - up, 0.5f) << "draw " << n + 1;
    }
  }
}

TEST(ShuffleTest, IndexBoundariesAreExact) {
  struct Case {
    std::uint32_t state;
    int index;
  };
  // 2^24 / 162 is about 103563.06, so 103563 is the last state that gives index 1 and 103564 the
  // first that gives 2.
  const Case cases[] = {
      {0, 1},          {103563, 1},     {103564, 2},     {8388608, 82},
      {16673652, 161}, {16673653, 162}, {16777215, 162},
  };
  for (const Case& c : cases) EXPECT_EQ(draw_index(c.state), c.index) << c.state;
}

TEST(ShuffleTest, TheShuffleMakesTheSwapsOfTwoDrawsAStep) {
  for (int n = -300; n <= 300; ++n) {
    double seed = n * 109.2267 + 0.5;
    RandomGenerator fast, step_by_step;
    seed_random(fast, seed);
    seed_random(step_by_step, seed);
    DeckArray deck = identity_deck();
    DeckArray expected = identity_deck();
    shuffle(deck, fast);
    for (int step = 0; step < kSwapSteps; ++step) {
      // Separate statements fix the order of the two draws, which function arguments would leave
      // open.
      int first = draw_index(draw(step_by_step));
      int second = draw_index(draw(step_by_step));
      std::swap(expected[first - 1], expected[second - 1]);
    }
    ASSERT_EQ(deck, expected) << seed;
    // Equal end states show that both ways used up the same number of draws, which equal decks
    // alone would not.
    ASSERT_EQ(fast.state, step_by_step.state) << seed;
  }
}

TEST(ShuffleTest, EverySeedGivesAPermutation) {
  for (int n = -1000; n <= 1000; ++n) {
    double seed = n * 32.768 + 0.25;
    DeckArray deck = shuffled_deck(seed);
    // Sorting a permutation restores 1..162; a lost or doubled entry would leave a mismatch.
    std::sort(deck.begin(), deck.end());
    ASSERT_EQ(deck, identity_deck()) << seed;
  }
}

}  // namespace
}  // namespace tk
