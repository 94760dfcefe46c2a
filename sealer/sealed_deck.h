#ifndef TK_SEALER_SEALED_DECK_H_
#define TK_SEALER_SEALED_DECK_H_

// The sealed deck's arithmetic on ristretto255: the public card points of a game, the secrets a
// player derives from his seed, the two shuffles, the deck digest, and the shares that open a
// position. Everything received is validated by the callers with the tests given here.

#include <array>
#include <cstdint>
#include <optional>

#include "sealer/primitives.h"

namespace tk::sealer {

/// The number of cards, of shuffle entries and of positions.
inline constexpr int kDeckSize = 162;
/// The position numbers of the deck, the top first.
inline constexpr int kFirstPosition = 201;
inline constexpr int kLastPosition = 362;
/// The length of a shuffle body: the public key and the 162 entries.
inline constexpr std::size_t kShuffleBodyBytes = 32 * (1 + kDeckSize);

/// A group element in its canonical encoding.
using Element = Bytes32;
/// A scalar modulo the group order, little-endian.
using Scalar = Bytes32;
/// A list of 162 elements, entry k at index k - 1.
using ElementList = std::array<Element, kDeckSize>;
/// A permutation of 1..162, pi(k) at index k - 1.
using Permutation = std::array<std::uint8_t, kDeckSize>;

/// True when `scalar` is less than the group order.
bool is_canonical_scalar(const Scalar& scalar);

/// The card points M_1..M_162 of a game.
ElementList card_points(const GameId& game_id);

/// True when the card points are 162 distinct valid elements, as a game id must give.
bool card_points_usable(const ElementList& points);

/// The permutation that Fisher-Yates with rejection makes from the key stream of `key`;
/// `words_drawn`, when given, receives the number of 32-bit words read.
Permutation permutation_from_key(const Bytes32& key, int* words_drawn = nullptr);

/// Everything secret that a player derives from his seed; wiped when it goes.
struct PlayerSecrets {
  /// The player's scalar (a or b); zero when the seed is unusable.
  Scalar scalar{};
  /// The player's permutation.
  Permutation permutation{};
  /// The key of the player's deterministic nonces.
  Bytes32 nonce_key{};
  /// The player's value of the joint seed.
  Bytes32 joint_value{};

  PlayerSecrets() = default;
  PlayerSecrets(const PlayerSecrets&) = delete;
  PlayerSecrets& operator=(const PlayerSecrets&) = delete;
  ~PlayerSecrets();
};

/// Derives the player's secrets from his seed.
void derive_secrets(const Bytes32& seed, PlayerSecrets& secrets);

/// True when the seed gives a usable scalar (not zero); a player draws another seed otherwise.
bool seed_usable(const Bytes32& seed);

/// The public key x·G of a scalar; the identity (32 zero bytes) for the scalar 0.
Element public_key(const Scalar& scalar);

/// One player's shuffle: his public key and his 162 entries.
struct Shuffle {
  Element key{};
  ElementList entries{};
};

/// A's shuffle: X1[k] = a·M[piA(k)].
Shuffle shuffle_first(const ElementList& points, const PlayerSecrets& a);

/// B's shuffle of A's entries: X2[i] = b·X1[piB(i)].
Shuffle shuffle_second(const ElementList& first_entries, const PlayerSecrets& b);

/// The body of a shuffle block: the key, then the entries.
Bytes shuffle_body(const Shuffle& shuffle);

/// The deck digest T that every proof names.
Bytes32 deck_digest(const GameId& game_id, const Shuffle& first, const Shuffle& second);

/// The share of a slot: x⁻¹·slot, the holder's key removed.
Element make_share(const Scalar& scalar, const Element& slot);

/// The card (1..162) that B sees in A's share: b⁻¹·share must be a card point.
std::optional<int> open_by_second(const Scalar& b, const Element& share, const ElementList& points);

/// The card (1..162) that A sees in B's share: the share must be an entry X1[k], holding card
/// piA(k).
std::optional<int> open_by_first(const Element& share, const ElementList& first_entries,
                                 const Permutation& first_permutation);

/// The card at index i (1..162) of the deck once both permutations are known: piA(piB(i)).
int card_at(int index, const Permutation& first_permutation, const Permutation& second_permutation);

}  // namespace tk::sealer

#endif  // TK_SEALER_SEALED_DECK_H_
