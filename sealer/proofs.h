#ifndef TK_SEALER_PROOFS_H_
#define TK_SEALER_PROOFS_H_

// The proofs that keep the players honest during play: the Chaum-Pedersen proof that a share is
// the sender's key removed from one slot, and B's 1-of-162 OR proof that a slot holds one of A's
// entries re-keyed by B. Their nonces derive from the prover's nonce key and the statement, so
// a proof made again is the same proof.

#include <array>

#include "sealer/primitives.h"
#include "sealer/sealed_deck.h"

namespace tk::sealer {

/// The length of a share proof (c, s) and of a slot proof (162 pairs c_j, s_j).
inline constexpr std::size_t kShareProofBytes = 64;
inline constexpr std::size_t kSlotProofBytes = 64 * kDeckSize;

/// Nonce number `t` of the proof whose challenge prefix is `prefix`.
Scalar proof_nonce(const Bytes32& nonce_key, ByteView prefix, unsigned t);

/// What a share proof is about: player `player` ('A' or 'B') with public key `key` gave `share`
/// for the slot `slot` at `position`, in the deck of digest `digest`.
struct ShareStatement {
  GameId game_id{};
  Bytes32 digest{};
  char player = 'A';
  int position = kFirstPosition;
  Element key{};
  Element share{};
  Element slot{};
};

/// A share proof: the challenge and the response.
struct ShareProof {
  Scalar c{};
  Scalar s{};
};

/// The 170 bytes that open the share proof's challenge.
Bytes share_prefix(const ShareStatement& statement);

/// The share proof of `statement` by the holder of `prover`, whose scalar is the statement's
/// key's. Raises an internal error in the case (of probability 2^-252) of a zero nonce.
ShareProof prove_share(const ShareStatement& statement, const PlayerSecrets& prover);

/// True when the share is a valid element, both scalars are canonical and the proof verifies.
/// The statement's key and slot are the receiver's own, already valid.
bool verify_share(const ShareStatement& statement, const ShareProof& proof);

/// What a slot proof is about: B with public key `key` made the slot `slot` at `position` from
/// one of A's entries `first_entries`, in the deck of digest `digest`.
struct SlotStatement {
  GameId game_id{};
  Bytes32 digest{};
  int position = kFirstPosition;
  Element key{};
  Element slot{};
  const ElementList* first_entries = nullptr;
};

/// A slot proof: the pair c_j, s_j of every branch j, branch j at index j - 1.
using SlotProof = std::array<ShareProof, kDeckSize>;

/// The 136 bytes that open the slot proof's challenge.
Bytes slot_prefix(const SlotStatement& statement);

/// B's slot proof, B knowing that the slot is his re-keying of entry `entry` (1..162).
SlotProof prove_slot(const SlotStatement& statement, const PlayerSecrets& prover, int entry);

/// True when all 324 scalars are canonical and the proof verifies.
bool verify_slot(const SlotStatement& statement, const SlotProof& proof);

/// True when every scalar of the slot proof is canonical.
bool slot_proof_canonical(const SlotProof& proof);

/// The 10,368 bytes of a slot proof, c_1 s_1 ... c_162 s_162.
Bytes slot_proof_bytes(const SlotProof& proof);

/// The slot proof that 10,368 bytes hold.
SlotProof slot_proof_from(ByteView bytes);

}  // namespace tk::sealer

#endif  // TK_SEALER_PROOFS_H_
