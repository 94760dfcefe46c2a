// The sealed deck's arithmetic over the group operations of the primitives.

#include "sealer/sealed_deck.h"

#include <algorithm>

#include "common/error.h"

namespace tk::sealer {

namespace {

// A failure that honest inputs never give: a zero scalar where the seed was checked usable.
[[noreturn]] void internal_error() {
  throw Error(kIllegalFunctionCall);
}

// Both shuffles alike: entry i is the holder's scalar times element pi(i) of `source`.
Shuffle shuffle_of(const ElementList& source, const PlayerSecrets& holder) {
  Shuffle shuffle;
  shuffle.key = multiply_base(holder.scalar);
  // The identity as key means a zero scalar, which would turn every entry into the identity as
  // well and lose the cards.
  if (shuffle.key == Element{}) internal_error();
  for (std::size_t i = 0; i < source.size(); ++i) {
    // The permutation holds numbers from 1 to 162, hence the 1 taken off for the index. After both
    // shuffles slot i is b·a·M[piA(piB(i))].
    shuffle.entries[i] = multiply(holder.scalar, source[holder.permutation[i] - 1u]);
  }
  return shuffle;
}

// The 32 bytes derived from `seed` under the subkey id `id`, copied to `out`.
void derive_32(const Bytes32& seed, std::uint64_t id, Bytes32& out) {
  // The temporary copy is wiped here; wiping `out` is left to the caller.
  Bytes key = derive_key(seed, id, out.size());
  std::copy(key.begin(), key.end(), out.begin());
  wipe(key);
}

// The scalar that `seed` gives; zero when the seed is unusable.
Scalar derive_scalar(const Bytes32& seed) {
  // Reducing 64 bytes, far more than the 253 bits of the order, leaves no noticeable bias in the
  // scalar.
  Bytes wide = derive_key(seed, kSubkeyScalar, 64);
  Bytes64 hash;
  std::copy(wide.begin(), wide.end(), hash.begin());
  Scalar scalar = scalar_from_hash(hash);
  wipe(wide);
  wipe(hash);
  return scalar;
}

}  // namespace

// The scalar is widened with zero bytes and reduced; it comes back unchanged exactly when it was
// already below the order. The order itself, for example, comes back as 0.
bool is_canonical_scalar(const Scalar& scalar) {
  Bytes64 wide{};
  std::copy(scalar.begin(), scalar.end(), wide.begin());
  return scalar_from_hash(wide) == scalar;
}

ElementList card_points(const GameId& game_id) {
  ElementList points;
  for (int card = 1; card <= kDeckSize; ++card) {
    auto number = u16(static_cast<unsigned>(card));
    points[static_cast<std::size_t>(card - 1)] =
        element_from_hash(hash64(kCardDomain, concat({game_id, number})));
  }
  return points;
}

bool card_points_usable(const ElementList& points) {
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (!is_valid_element(points[k])) return false;
    // Each point is searched for among those before it, so every pair is compared once; for k = 0
    // the range is empty.
    if (std::find(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k), points[k]) !=
        points.begin() + static_cast<std::ptrdiff_t>(k)) {
      return false;
    }
  }
  return true;
}

// Both players must be able to get the same permutation from the same key, so the byte order of
// the words, the downward loop and the rejection rule are all part of the result.
Permutation permutation_from_key(const Bytes32& key, int* words_drawn) {
  // Rejections are rare (one permutation in some 710,000 has one), so a stream of twice the
  // words that 161 steps need is almost always enough; a longer one is made when it is not,
  // and has the shorter one as its prefix.
  std::size_t stream_words = 2 * kDeckSize;
  Bytes stream = key_stream(key, 4 * stream_words);
  std::size_t next = 0;
  auto word = [&]() {
    // `next` is not reset when the stream grows: after the first 324 words, reading goes on at
    // word 324 of the longer stream, whose beginning is the same.
    if (next == stream_words) {
      wipe(stream);
      stream_words *= 2;
      stream = key_stream(key, 4 * stream_words);
    }
    const std::uint8_t* bytes = stream.data() + 4 * next++;
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  };
  Permutation p;
  for (int k = 0; k < kDeckSize; ++k)
    p[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k + 1);
  for (std::uint32_t i = kDeckSize - 1; i >= 1; --i) {
    const std::uint64_t n = i + 1;
    // The limit is the largest multiple of n up to 2^32. For n = 162 the remainder is 130 and the
    // limit 4294967166; without drawing the top 130 words again, the residues 0 to 129 would come
    // up slightly more often. When n is a power of two the limit is 2^32 itself, which needs 64
    // bits.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % n);
    std::uint32_t x = word();
    while (x >= limit) x = word();
    // x % n lies in 0..i, so an element may be swapped with itself and stay in place.
    std::swap(p[i], p[x % n]);
  }
  // Rejected words count too; with no rejection the number is 161, one for each step.
  if (words_drawn) *words_drawn = static_cast<int>(next);
  wipe(stream);
  return p;
}

PlayerSecrets::~PlayerSecrets() {
  wipe(scalar);
  wipe(permutation);
  wipe(nonce_key);
  wipe(joint_value);
}

// Each secret comes from the seed under its own subkey id. A zero scalar is not reported here;
// seed_usable is the test for it.
void derive_secrets(const Bytes32& seed, PlayerSecrets& secrets) {
  secrets.scalar = derive_scalar(seed);
  Bytes32 permutation_key;
  derive_32(seed, kSubkeyPermutation, permutation_key);
  secrets.permutation = permutation_from_key(permutation_key);
  wipe(permutation_key);
  derive_32(seed, kSubkeyNonce, secrets.nonce_key);
  derive_32(seed, kSubkeyJointValue, secrets.joint_value);
}

bool seed_usable(const Bytes32& seed) {
  Scalar scalar = derive_scalar(seed);
  bool usable = scalar != Scalar{};
  wipe(scalar);
  return usable;
}

Element public_key(const Scalar& scalar) {
  return multiply_base(scalar);
}

Shuffle shuffle_first(const ElementList& points, const PlayerSecrets& a) {
  return shuffle_of(points, a);
}

Shuffle shuffle_second(const ElementList& first_entries, const PlayerSecrets& b) {
  return shuffle_of(first_entries, b);
}

Bytes shuffle_body(const Shuffle& shuffle) {
  Bytes body;
  body.reserve(kShuffleBodyBytes);
  body.insert(body.end(), shuffle.key.begin(), shuffle.key.end());
  for (const Element& entry : shuffle.entries) body.insert(body.end(), entry.begin(), entry.end());
  return body;
}

Bytes32 deck_digest(const GameId& game_id, const Shuffle& first, const Shuffle& second) {
  // The two bodies have a fixed length and are joined in the order of play, so exchanging the
  // shuffles gives other input to the hash.
  return hash32(kDeckDomain, concat({game_id, shuffle_body(first), shuffle_body(second)}));
}

Element make_share(const Scalar& scalar, const Element& slot) {
  Scalar inverse;
  // Zero has no inverse, so an unusable scalar ends in the error and not in a meaningless share.
  if (!scalar_invert(scalar, inverse)) internal_error();
  Element share = multiply(inverse, slot);
  wipe(inverse);
  return share;
}

std::optional<int> open_by_second(const Scalar& b, const Element& share,
                                  const ElementList& points) {
  // A's share of a slot a·b·M is b·M; taking b off with the same function leaves M, which is then
  // looked up. No match gives an empty result.
  Element point = make_share(b, share);
  auto found = std::find(points.begin(), points.end(), point);
  if (found == points.end()) return std::nullopt;
  return static_cast<int>(found - points.begin()) + 1;
}

std::optional<int> open_by_first(const Element& share, const ElementList& first_entries,
                                 const Permutation& first_permutation) {
  // B's share of b·X1[k] is X1[k] itself, so A finds it by plain comparison and needs no scalar.
  auto found = std::find(first_entries.begin(), first_entries.end(), share);
  if (found == first_entries.end()) return std::nullopt;
  return first_permutation[static_cast<std::size_t>(found - first_entries.begin())];
}

int card_at(int index, const Permutation& first_permutation,
            const Permutation& second_permutation) {
  // `index` must be in 1..162. In the vectors piB(1) is 23 and piA(23) is 66, so index 1 gives
  // card 66.
  int entry = second_permutation[static_cast<std::size_t>(index - 1)];
  return first_permutation[static_cast<std::size_t>(entry - 1)];
}

}  // namespace tk::sealer
