// The share proof and the slot proof over libsodium's ristretto255 functions.

#include "sealer/proofs.h"

#include <algorithm>

#include "common/error.h"

namespace tk::sealer {

namespace {

// The challenge: BLAKE2b-512 of the prefix and the commitments, reduced. The prefix opens with
// its own domain string and zero byte, which the domain hash adds again in front of the rest.
Scalar challenge(std::string_view domain, ByteView prefix, ByteView commitments) {
  // The prefix must be longer than the domain string, as share_prefix and slot_prefix make it; the
  // cut drops that string and its zero byte so that they are not hashed twice.
  ByteView rest = prefix.subspan(domain.size() + 1);
  return scalar_from_hash(hash64(domain, concat({rest, commitments})));
}

void append(Bytes& out, const Bytes32& value) {
  out.insert(out.end(), value.begin(), value.end());
}

// The commitments that the pair (c, s) answers for a key K and a base B with its image S:
// s·G - c·K, then s·B - c·S.
void append_commitments(Bytes& out, const ShareProof& pair, const Element& key, const Element& base,
                        const Element& image) {
  // For an honest pair s = k + c·x with K = x·G, so s·G - c·K comes back to k·G. The second line
  // comes back to k·B in the same way when S = x·B.
  append(out, subtract(multiply_base(pair.s), multiply(pair.c, key)));
  append(out, subtract(multiply(pair.s, base), multiply(pair.c, image)));
}

}  // namespace

// The nonce is a function of the key, the prefix and t, so within one proof each t must be used
// once. Two bytes hold t because a slot proof counts up to 324.
Scalar proof_nonce(const Bytes32& nonce_key, ByteView prefix, unsigned t) {
  auto number = u16(t);
  Bytes64 hash = keyed_hash64(nonce_key, kNonceDomain, concat({prefix, number}));
  Scalar nonce = scalar_from_hash(hash);
  wipe(hash);
  return nonce;
}

// After the domain and the zero byte the fields stand in a fixed order without length marks.
// Prover and verifier both hash these bytes, so a change of order or width here makes existing
// proofs fail.
Bytes share_prefix(const ShareStatement& statement) {
  Bytes prefix(kShareDomain.begin(), kShareDomain.end());
  prefix.push_back(0);
  prefix.insert(prefix.end(), statement.game_id.begin(), statement.game_id.end());
  append(prefix, statement.digest);
  prefix.push_back(static_cast<std::uint8_t>(statement.player));
  auto position = u16(static_cast<unsigned>(statement.position));
  prefix.insert(prefix.end(), position.begin(), position.end());
  append(prefix, statement.key);
  append(prefix, statement.share);
  append(prefix, statement.slot);
  return prefix;
}

ShareProof prove_share(const ShareStatement& statement, const PlayerSecrets& prover) {
  Bytes prefix = share_prefix(statement);
  // The prefix covers the whole statement, so another statement gives another nonce. One k
  // answering two different challenges would give away the scalar as (s - s') / (c - c').
  Scalar k = proof_nonce(prover.nonce_key, prefix, 0);
  // With k = 0 the response would be c·x, and anyone could divide by the public c to get the
  // scalar.
  if (k == Scalar{}) throw Error(kIllegalFunctionCall);
  // The share is the base and the slot its image: the share is x⁻¹·slot, so x·share = slot, under
  // the same x as key = x·G.
  Bytes commitments = concat({multiply_base(k), multiply(k, statement.share)});
  ShareProof proof;
  proof.c = challenge(kShareDomain, prefix, commitments);
  proof.s = scalar_add(k, scalar_multiply(proof.c, prover.scalar));
  wipe(k);
  return proof;
}

bool verify_share(const ShareStatement& statement, const ShareProof& proof) {
  // These tests come before any group arithmetic. A response with the group order added stands for
  // the same number, so one proof could otherwise pass in several encodings.
  if (!is_valid_element(statement.share) || !is_canonical_scalar(proof.c) ||
      !is_canonical_scalar(proof.s)) {
    return false;
  }
  Bytes commitments;
  append_commitments(commitments, proof, statement.key, statement.share, statement.slot);
  return challenge(kShareDomain, share_prefix(statement), commitments) == proof.c;
}

Bytes slot_prefix(const SlotStatement& statement) {
  Bytes prefix(kSlotDomain.begin(), kSlotDomain.end());
  prefix.push_back(0);
  prefix.insert(prefix.end(), statement.game_id.begin(), statement.game_id.end());
  append(prefix, statement.digest);
  auto position = u16(static_cast<unsigned>(statement.position));
  prefix.insert(prefix.end(), position.begin(), position.end());
  append(prefix, statement.key);
  append(prefix, statement.slot);
  return prefix;
}

// Every branch but `entry` is simulated: its pair is chosen first and its commitments computed
// from the pair. The real branch commits to k first and gets its challenge last. A wrong `entry`
// is not detected here; the proof that comes out then fails in verify_slot.
SlotProof prove_slot(const SlotStatement& statement, const PlayerSecrets& prover, int entry) {
  const ElementList& first = *statement.first_entries;
  Bytes prefix = slot_prefix(statement);
  Scalar k = proof_nonce(prover.nonce_key, prefix, 0);
  if (k == Scalar{}) throw Error(kIllegalFunctionCall);
  SlotProof proof;
  Bytes commitments;
  commitments.reserve(64 * kDeckSize);
  Scalar others{};
  for (int j = 1; j <= kDeckSize; ++j) {
    const Element& base = first[static_cast<std::size_t>(j - 1)];
    if (j == entry) {
      // The real commitments go in at their own place in the branch order, since verify_slot
      // rebuilds the list from branch 1 to 162.
      append(commitments, multiply_base(k));
      append(commitments, multiply(k, base));
      continue;
    }
    ShareProof& branch = proof[static_cast<std::size_t>(j - 1)];
    // Nonce 0 is k, so branch j takes numbers 2j - 1 and 2j: branch 1 has 1 and 2, branch 162 has
    // 323 and 324.
    branch.c = proof_nonce(prover.nonce_key, prefix, static_cast<unsigned>(2 * j - 1));
    branch.s = proof_nonce(prover.nonce_key, prefix, static_cast<unsigned>(2 * j));
    append_commitments(commitments, branch, statement.key, base, statement.slot);
    others = scalar_add(others, branch.c);
  }
  ShareProof& known = proof[static_cast<std::size_t>(entry - 1)];
  // The real branch takes what the others leave of the challenge: were the challenge 10 and the
  // others' sum 7, it would get 3.
  known.c = scalar_subtract(challenge(kSlotDomain, prefix, commitments), others);
  known.s = scalar_add(k, scalar_multiply(known.c, prover.scalar));
  wipe(k);
  return proof;
}

bool slot_proof_canonical(const SlotProof& proof) {
  return std::all_of(proof.begin(), proof.end(), [](const ShareProof& branch) {
    return is_canonical_scalar(branch.c) && is_canonical_scalar(branch.s);
  });
}

bool verify_slot(const SlotStatement& statement, const SlotProof& proof) {
  if (!slot_proof_canonical(proof)) return false;
  const ElementList& first = *statement.first_entries;
  Bytes commitments;
  commitments.reserve(64 * kDeckSize);
  Scalar sum{};
  for (std::size_t j = 0; j < first.size(); ++j) {
    const ShareProof& branch = proof[j];
    append_commitments(commitments, branch, statement.key, first[j], statement.slot);
    sum = scalar_add(sum, branch.c);
  }
  // The hash fixes the sum of the challenges, so a prover can choose all but one of them freely.
  return challenge(kSlotDomain, slot_prefix(statement), commitments) == sum;
}

Bytes slot_proof_bytes(const SlotProof& proof) {
  Bytes bytes;
  bytes.reserve(kSlotProofBytes);
  for (const ShareProof& branch : proof) {
    append(bytes, branch.c);
    append(bytes, branch.s);
  }
  return bytes;
}

// The caller must pass at least kSlotProofBytes bytes, as the length is not tested here. Index 2,
// for example, reads c at 128 and s at 160. Scalars are copied as they stand; verify_slot refuses
// those that are not canonical.
SlotProof slot_proof_from(ByteView bytes) {
  SlotProof proof;
  for (std::size_t j = 0; j < proof.size(); ++j) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(64 * j), 32, proof[j].c.begin());
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(64 * j + 32), 32, proof[j].s.begin());
  }
  return proof;
}

}  // namespace tk::sealer
