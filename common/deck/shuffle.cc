// The shuffle: a 24-bit linear congruential generator seeded from the number's upper bits, and
// swap steps of two draws. Every step is exact integer arithmetic, so that the number both
// players agree on gives them the same deck on every machine.

#include "common/deck/shuffle.h"

#include <bit>
#include <utility>

#include "common/console/answer.h"
#include "common/console/number_text.h"

namespace tk {

namespace {

constexpr std::uint64_t kMultiplier = 16598013;  // 0xFD43FD
constexpr std::uint64_t kIncrement = 12820163;   // 0xC39EC3
constexpr std::uint64_t kStateMask = 0xFFFFFF;   // the state is 24 bits wide

// The range of the seed numbers, both ends included.
constexpr double kLowestSeed = -32768;
constexpr double kHighestSeed = 32768;

}  // namespace

DeckArray identity_deck() {
  DeckArray deck{};
  for (int card = 1; card <= kCardCount; ++card) deck[card - 1] = static_cast<std::int16_t>(card);
  return deck;
}

void seed_random(RandomGenerator& random, double seed) {
  // Only the sign, the exponent and the top 20 fraction bits reach the state, so every machine
  // with IEEE doubles gets the same deck for the same number; the low 32 bits are ignored.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(seed);
  std::uint32_t high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  std::uint32_t middle = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  random.state = (random.state % 256) + 256 * (high ^ middle);
}

std::uint32_t draw(RandomGenerator& random) {
  // The product needs 48 bits; 64-bit arithmetic keeps it exact.
  random.state = static_cast<std::uint32_t>((random.state * kMultiplier + kIncrement) & kStateMask);
  return random.state;
}

float draw_fraction(std::uint32_t state) {
  // A 24-bit state is exact in a float's 24-bit significand, and the division by a power of
  // two only moves the exponent.
  return static_cast<float>(state) / 16777216.0f;
}

int draw_index(std::uint32_t state) {
  // floor(r * 162 + 1) without rounding: r * 162 needs up to 32 significant bits.
  return static_cast<int>((static_cast<std::uint64_t>(state) * kCardCount) >> 24) + 1;
}

void shuffle(DeckArray& deck, RandomGenerator& random) {
  // Two steps of the generator at once, S2 = A*A*S + (A*C + C) modulo 2^24, so that each swap's
  // second draw does not wait for its first: the same states, in half the time.
  constexpr std::uint64_t kTwoStepMultiplier = (kMultiplier * kMultiplier) & kStateMask;
  constexpr std::uint64_t kTwoStepIncrement = (kMultiplier * kIncrement + kIncrement) & kStateMask;
  std::uint64_t state = random.state;
  for (int step = 1; step <= kSwapSteps; ++step) {
    auto first = static_cast<std::uint32_t>((state * kMultiplier + kIncrement) & kStateMask);
    state = (state * kTwoStepMultiplier + kTwoStepIncrement) & kStateMask;
    std::swap(deck[draw_index(first) - 1], deck[draw_index(static_cast<std::uint32_t>(state)) - 1]);
  }
  random.state = static_cast<std::uint32_t>(state);
}

DeckArray shuffled_deck(double seed) {
  DeckArray deck = identity_deck();
  RandomGenerator random;
  seed_random(random, seed);
  shuffle(deck, random);
  return deck;
}

bool is_seed(double number) {
  return number != 0 && number >= kLowestSeed && number <= kHighestSeed;
}

double recorded_seed(double typed) {
  // One round trip gives the number that the text stands for; where sixteen digits cannot tell
  // two doubles apart, a second one finds it again. The bound only keeps the loop finite.
  double seed = typed;
  for (int round = 0; round < 4; ++round) {
    NumberAnswer back = parse_number_answer(number_text(seed));
    if (back.status != NumberStatus::kOk || back.value == seed) break;
    seed = back.value;
  }
  return seed;
}

std::array<int, kCardCount> position_numbers(const DeckArray& deck) {
  std::array<int, kCardCount> positions{};
  for (int card = 0; card < kCardCount; ++card) positions[card] = 200 + deck[card];
  return positions;
}

}  // namespace tk
