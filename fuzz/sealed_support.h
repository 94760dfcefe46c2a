#ifndef TK_FUZZ_SEALED_SUPPORT_H_
#define TK_FUZZ_SEALED_SUPPORT_H_

// What the sealed game's fuzz targets share: one honest game between two fixed seeds, made
// once, with each player's record at the point where a body of each type reaches him, and the
// true deck that both seeds give, against which every body taken is checked.

#include <algorithm>
#include <array>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "sealer/sealed_game.h"

namespace tk::fuzz {

/// The fixed game.
struct SealedGame {
  /// A before SHUFFLE2, A and B once the deck is sealed, B before SHUFFLE1.
  sealer::PlayerState a_shuffled;
  sealer::PlayerState a_sealed;
  sealer::PlayerState b_sealed;
  sealer::PlayerState b_new;
  /// The card at each position, as the seeds give it.
  std::array<int, sealer::kDeckSize> deck{};
};

inline const SealedGame& sealed_game() {
  static const SealedGame game = [] {
    SealedGame g;
    sealer::GameId id{};
    for (std::size_t k = 0; k < id.size(); ++k) id[k] = static_cast<std::uint8_t>(k);
    sealer::PlayerState a;
    a.letter = 'A';
    a.game = id;
    a.seed.bytes.fill(1);
    sealer::PlayerState b;
    b.letter = 'B';
    b.seed.bytes.fill(2);
    g.b_new = b;
    sealer::Block block;
    block.game = id;
    block.body = sealer::make_shuffle(a);
    g.a_shuffled = a;
    if (sealer::take_shuffle1(b, block) != sealer::Code::kNone) std::abort();
    block.body = sealer::make_shuffle(b);
    if (sealer::take_shuffle2(a, block) != sealer::Code::kNone) std::abort();
    g.a_sealed = a;
    g.b_sealed = b;
    a.other_seed = b.seed.bytes;
    a.audit_sent = a.audit_read = true;
    g.deck = sealer::audited_deck(a);
    return g;
  }();
  return game;
}

/// A block of the fixed game with the body `data`, under the sender's number `seq`.
inline sealer::Block block_of(const std::uint8_t* data, std::size_t size, std::uint32_t seq) {
  sealer::Block block;
  block.game = *sealed_game().a_sealed.game;
  block.seq = seq;
  block.body.assign(data, data + size);
  return block;
}

/// Every card a record knows is the true one, and no card is known twice.
inline void check_cards(const sealer::PlayerState& state, std::string_view input) {
  std::array<bool, sealer::kDeckSize + 1> seen{};
  for (std::size_t k = 0; k < state.positions.size(); ++k) {
    int card = state.positions[k].card;
    if (card == 0) continue;
    check(card == sealed_game().deck[k], "a card taken is the one the seeds put there", input);
    check(!seen[static_cast<std::size_t>(card)], "no card is known at two positions", input);
    seen[static_cast<std::size_t>(card)] = true;
  }
}

}  // namespace tk::fuzz

#endif  // TK_FUZZ_SEALED_SUPPORT_H_
