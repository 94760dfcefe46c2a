#ifndef TK_COMMON_DECK_SHUFFLE_H_
#define TK_COMMON_DECK_SHUFFLE_H_

// The shuffle of the deck from a seed number: the random generator, its seeding and draws, the
// swap steps, and the position numbers that the deck file gives the cards.

#include <array>
#include <cstdint>

#include "common/deck/deck_file.h"

namespace tk {

/// The deck array: element c - 1 holds the position (1..162) of card c in the shuffled deck.
using DeckArray = std::array<std::int16_t, kCardCount>;

/// The 24-bit random generator's state before it is seeded.
inline constexpr std::uint32_t kInitialRandomState = 327680;

/// The number of swap steps of one shuffle (each uses two draws).
inline constexpr int kSwapSteps = 3000;

/// The program's one 24-bit linear congruential random generator.
struct RandomGenerator {
  /// The state S, 0..16777215.
  std::uint32_t state = kInitialRandomState;
};

/// The deck array before the shuffle: every card at the position of its own number.
DeckArray identity_deck();

/// Folds the bits of `seed` into bits 8..23 of the state; bits 0..7 keep their value.
void seed_random(RandomGenerator& random, double seed);

/// Advances the state by one step and returns the new state.
std::uint32_t draw(RandomGenerator& random);

/// The draw's result as a single-precision fraction, exactly state / 2^24.
float draw_fraction(std::uint32_t state);

/// The deck index 1..162 that a draw with this state picks.
int draw_index(std::uint32_t state);

/// Runs the swap steps over the deck array, two draws per step.
void shuffle(DeckArray& deck, RandomGenerator& random);

/// The whole shuffle of one run: identity order, seeding from a fresh generator, swap steps.
DeckArray shuffled_deck(double seed);

/// True for a number that the generator takes as a seed: not 0, from -32768 to 32768.
bool is_seed(double number);

/// The seed that a typed number gives: the number that the deck file's Number line reads back as.
// The line holds sixteen digits; a number that needs more is taken as its line reads, so that
// the Number line always makes the same deck again (-2768.9999999999996 is shown, and shuffles,
// as -2769).
double recorded_seed(double typed);

/// The position numbers 201..362 that the deck file gives the cards: element c - 1 is card c's.
std::array<int, kCardCount> position_numbers(const DeckArray& deck);

}  // namespace tk

#endif  // TK_COMMON_DECK_SHUFFLE_H_
