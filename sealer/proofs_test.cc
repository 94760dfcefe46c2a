// The share proof and the slot proof: known answers from the published vectors, byte for byte,
// and the proofs refused once a challenge, a response, a commitment or the statement changes.

#include "sealer/proofs.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::bytes32;
using testing::vector_body;
using testing::vector_bytes;

Bytes as_bytes(const Bytes32& value) {
  return Bytes(value.begin(), value.end());
}

// The group order L, little-endian: added to a canonical scalar it gives the same value in a
// form that is not canonical.
Scalar plus_order(const Scalar& x) {
  // `x` must be canonical: both numbers are then below 2^253, the sum fits in 32 bytes and no
  // carry is left after the last one.
  Bytes order;
  EXPECT_TRUE(from_hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010", order));
  Scalar sum{};
  unsigned carry = 0;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    // Schoolbook addition from the lowest byte: 0x20 + 0xed gives 0x10d, so 0x0d is stored and 1
    // is carried into the next byte.
    carry += x[i] + order[i];
    sum[i] = static_cast<std::uint8_t>(carry & 0xff);
    carry >>= 8;
  }
  return sum;
}

// Scalars are little-endian, so a value below 256 sits in byte 0 and the rest stays zero.
Scalar small(std::uint8_t value) {
  Scalar x{};
  x[0] = value;
  return x;
}

// Rebuilds the vectors' whole deck from the game id and the two seeds, so that each test can form
// statements about real slots and prove them with the secrets of either player.
class VectorProofs : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes id = vector_bytes("inputs", "game_id");
    std::copy_n(id.begin(), game_id_.size(), game_id_.begin());
    derive_secrets(bytes32(vector_bytes("inputs", "seed_A")), a_);
    derive_secrets(bytes32(vector_bytes("inputs", "seed_B")), b_);
    // The order matters: B shuffles the entries that A made, and the digest covers both shuffles.
    first_ = shuffle_first(card_points(game_id_), a_);
    second_ = shuffle_second(first_.entries, b_);
    digest_ = deck_digest(game_id_, first_, second_);
  }

  // The share of `player` (whose key and secrets these are) of the slot at `position`.
  ShareStatement share_of(char player, int position, const Element& key,
                          const PlayerSecrets& holder) const {
    ShareStatement statement;
    statement.game_id = game_id_;
    statement.digest = digest_;
    statement.player = player;
    statement.position = position;
    statement.key = key;
    // Positions count from 201 and indexes from 0, so 201 reads entry 0 and 206 reads entry 5.
    statement.slot = second_.entries[static_cast<std::size_t>(position - kFirstPosition)];
    // `key` must be the public key of `holder`; the share is made with the holder's scalar, and a
    // proof under another key does not verify.
    statement.share = make_share(holder.scalar, statement.slot);
    return statement;
  }

  // B's share of position 201, as the vectors make it.
  ShareStatement b_share_201() const { return share_of('B', 201, second_.key, b_); }

  // The statement points into the fixture's own `first_` instead of copying the 162 entries, so it
  // must not outlive the test. Slot 206 is index 5, which is 206 - 201.
  SlotStatement slot_206() const {
    SlotStatement statement;
    statement.game_id = game_id_;
    statement.digest = digest_;
    statement.position = 206;
    statement.key = second_.key;
    statement.slot = second_.entries[5];
    statement.first_entries = &first_.entries;
    return statement;
  }

  GameId game_id_{};
  PlayerSecrets a_;
  PlayerSecrets b_;
  Shuffle first_;
  Shuffle second_;
  Bytes32 digest_{};
};

// The body of a SHARES block of one entry.
Bytes one_share_body(char purpose, const ShareStatement& statement, const ShareProof& proof) {
  // The body is the purpose character, the byte 1, the position, the share and then c and s, with
  // nothing between them.
  auto position = u16(static_cast<unsigned>(statement.position));
  return concat(
      {Bytes{static_cast<std::uint8_t>(purpose), 1}, position, statement.share, proof.c, proof.s});
}

// The values are compared in the order in which the proof is computed: prefix, nonce, commitments,
// challenge, response. The first comparison that fails therefore shows the step that went astray.
TEST_F(VectorProofs, ShareProofIsTheVectorsByteForByte) {
  const char* section = "share: B";
  ShareStatement statement = b_share_201();
  Bytes prefix = share_prefix(statement);
  EXPECT_EQ(prefix.size(), 170u);
  EXPECT_EQ(prefix, vector_bytes(section, "challenge prefix"));
  Scalar k = proof_nonce(b_.nonce_key, prefix, 0);
  EXPECT_EQ(as_bytes(k), vector_bytes(section, "nonce k"));
  EXPECT_EQ(as_bytes(multiply_base(k)), vector_bytes(section, "T1 (k*G)"));
  EXPECT_EQ(as_bytes(multiply(k, statement.share)), vector_bytes(section, "T2 (k*D)"));
  ShareProof proof = prove_share(statement, b_);
  EXPECT_EQ(as_bytes(proof.c), vector_bytes(section, "c"));
  EXPECT_EQ(as_bytes(proof.s), vector_bytes(section, "s"));
  EXPECT_TRUE(verify_share(statement, proof));
  EXPECT_EQ(one_share_body('H', statement, proof), vector_body(section));
}

// The same path for the other player: A's key, A's secrets and the letter 'A' in the prefix, for
// the slot at 206 that the slot proof is also about.
TEST_F(VectorProofs, ASharesAfterTheSlotProofIsTheVectorsBody) {
  ShareStatement statement = share_of('A', 206, first_.key, a_);
  ShareProof proof = prove_share(statement, a_);
  EXPECT_TRUE(verify_share(statement, proof));
  EXPECT_EQ(one_share_body('H', statement, proof), vector_body("share: A"));
}

TEST_F(VectorProofs, ShareProofFailsOnceAnythingChanges) {
  ShareStatement statement = b_share_201();
  ShareProof proof = prove_share(statement, b_);
  // The unchanged proof must pass first, or the refusals below would say nothing about the
  // changes.
  ASSERT_TRUE(verify_share(statement, proof));
  Scalar one = small(1);
  struct Case {
    const char* what;
    ShareStatement statement;
    ShareProof proof;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh copy of the valid statement and proof and changes one thing, so
  // a refusal can be put down to that change.
  auto with = [&](const char* what, auto change) {
    Case c{what, statement, proof};
    change(c);
    cases.push_back(c);
  };
  with("challenge", [&](Case& c) { c.proof.c = scalar_add(c.proof.c, one); });
  with("response", [&](Case& c) { c.proof.s = scalar_add(c.proof.s, one); });
  // The value modulo the order stays the same here and in the next case; it is the canonical test
  // that refuses them.
  with("challenge not canonical", [&](Case& c) { c.proof.c = plus_order(c.proof.c); });
  with("response not canonical", [&](Case& c) { c.proof.s = plus_order(c.proof.s); });
  // A well-formed share by the same holder, but of the slot at 202, so it passes the element test
  // and fails in the commitments.
  with("share", [&](Case& c) { c.statement.share = make_share(b_.scalar, second_.entries[1]); });
  // The identity is stopped by the element test, before any commitment is computed.
  with("share is the identity", [&](Case& c) { c.statement.share = Element{}; });
  with("slot", [&](Case& c) { c.statement.slot = second_.entries[1]; });
  // Position, player, digest and game id take no part in the group arithmetic. They reach the
  // verifier through the hashed prefix alone, so these cases show that the prefix binds them.
  with("position", [&](Case& c) { c.statement.position = 202; });
  with("player", [&](Case& c) { c.statement.player = 'A'; });
  with("key", [&](Case& c) { c.statement.key = first_.key; });
  with("digest", [&](Case& c) { c.statement.digest[0] ^= 1; });
  with("game", [&](Case& c) { c.statement.game_id[15] ^= 1; });
  for (const Case& c : cases) EXPECT_FALSE(verify_share(c.statement, c.proof)) << c.what;
}

// A proof made by hand with changed commitments: the response fits the challenge, but the
// challenge is not that of the commitments the verifier recomputes.
TEST_F(VectorProofs, ShareProofFailsWithAChangedCommitment) {
  ShareStatement statement = b_share_201();
  Bytes prefix = share_prefix(statement);
  Scalar k = proof_nonce(b_.nonce_key, prefix, 0);
  // One times the base point, an element other than the identity, so adding it really changes a
  // commitment.
  Element g = multiply_base(small(1));
  auto proof_of = [&](const Element& t1, const Element& t2) {
    // Cuts off the domain string and its zero byte as the library's challenge does, because hash64
    // is given the domain separately.
    Bytes rest(prefix.begin() + static_cast<std::ptrdiff_t>(kShareDomain.size() + 1), prefix.end());
    ShareProof proof;
    proof.c = scalar_from_hash(hash64(kShareDomain, concat({rest, t1, t2})));
    // The response uses the true k, so the verifier recomputes k·G and k·D whatever commitments
    // were hashed.
    proof.s = scalar_add(k, scalar_multiply(proof.c, b_.scalar));
    return proof;
  };
  Element t1 = multiply_base(k);
  Element t2 = multiply(k, statement.share);
  // With the true commitments the handmade proof passes, which shows that the two refusals below
  // come from the added element and not from the way the proof is built.
  EXPECT_TRUE(verify_share(statement, proof_of(t1, t2)));
  EXPECT_FALSE(verify_share(statement, proof_of(add(t1, g), t2)));
  EXPECT_FALSE(verify_share(statement, proof_of(t1, add(t2, g))));
}

TEST_F(VectorProofs, SlotProofIsTheVectorsByteForByte) {
  const char* section = "slot proof";
  SlotStatement statement = slot_206();
  Bytes prefix = slot_prefix(statement);
  EXPECT_EQ(prefix.size(), 136u);
  EXPECT_EQ(prefix, vector_bytes(section, "challenge prefix"));
  EXPECT_EQ(as_bytes(proof_nonce(b_.nonce_key, prefix, 0)),
            vector_bytes(section, "nonce k (N(0))"));
  // Index 5 holds piB(6), the number of A's entry that B re-keyed into the sixth slot, position
  // 206.
  int entry = b_.permutation[5];
  EXPECT_EQ(std::to_string(entry), testing::vector_text(section, "j* (B's secret: piB(6))"));
  SlotProof proof = prove_slot(statement, b_, entry);
  // The real branch received the challenge minus the other branches' sum, so adding up all the
  // branches must give back the whole challenge.
  Scalar sum{};
  for (const ShareProof& branch : proof) sum = scalar_add(sum, branch.c);
  EXPECT_EQ(as_bytes(sum), vector_bytes(section, "c (challenge, the sum of all c_j)"));
  for (int j : {1, 2, 162}) {
    EXPECT_EQ(as_bytes(proof[static_cast<std::size_t>(j - 1)].c),
              vector_bytes(section, "c_" + std::to_string(j)));
    EXPECT_EQ(as_bytes(proof[static_cast<std::size_t>(j - 1)].s),
              vector_bytes(section, "s_" + std::to_string(j)));
  }
  Bytes bytes = slot_proof_bytes(proof);
  ASSERT_EQ(bytes.size(), kSlotProofBytes);
  Bytes32 hash;
  // Three branches are compared one by one above; this hash over all 10,368 bytes covers the
  // others too.
  crypto_generichash(hash.data(), hash.size(), bytes.data(), bytes.size(), nullptr, 0);
  EXPECT_EQ(as_bytes(hash),
            vector_bytes(section, "BLAKE2b-256 of c_1 s_1 ... c_162 s_162 (unkeyed, no domain)"));
  auto position = u16(206);
  EXPECT_EQ(concat({Bytes{1}, position, bytes}), vector_body(section));
  // Reading the bytes back and writing them again must change nothing, which ties the two
  // functions to one layout.
  EXPECT_EQ(slot_proof_bytes(slot_proof_from(bytes)), bytes);
  EXPECT_TRUE(verify_slot(statement, proof));
}

TEST_F(VectorProofs, SlotProofFailsOnceAnythingChanges) {
  SlotStatement statement = slot_206();
  int entry = b_.permutation[5];
  SlotProof proof = prove_slot(statement, b_, entry);
  ASSERT_TRUE(verify_slot(statement, proof));
  Scalar one = small(1);
  // Entries count from 1 and branches are indexed from 0, so the real branch is at entry - 1.
  std::size_t known = static_cast<std::size_t>(entry - 1);
  struct Case {
    const char* what;
    std::size_t branch;
    bool response;
    bool non_canonical;
  };
  for (const Case& c : {Case{"a simulated challenge", 0, false, false},
                        Case{"a simulated response", 161, true, false},
                        Case{"the real challenge", known, false, false},
                        Case{"the real response", known, true, false},
                        Case{"a challenge not canonical", 1, false, true},
                        Case{"a response not canonical", known, true, true}}) {
    SlotProof changed = proof;
    Scalar& x = c.response ? changed[c.branch].s : changed[c.branch].c;
    // Adding one changes the value; adding the group order changes the encoding alone, which the
    // canonical test must catch.
    x = c.non_canonical ? plus_order(x) : scalar_add(x, one);
    EXPECT_FALSE(verify_slot(statement, changed)) << c.what;
  }
  // Moving weight between two challenges keeps their sum, but not the commitments.
  SlotProof moved = proof;
  // The verifier recomputes the commitments of both branches from the moved challenges, so the
  // hash no longer matches the unchanged sum.
  moved[3].c = scalar_add(moved[3].c, one);
  moved[4].c = scalar_subtract(moved[4].c, one);
  EXPECT_FALSE(verify_slot(statement, moved));
  SlotStatement other = statement;
  // The position enters through the prefix alone, while the slot replaced below enters both the
  // prefix and the commitments.
  other.position = 207;
  EXPECT_FALSE(verify_slot(other, proof));
  other = statement;
  other.slot = second_.entries[6];
  EXPECT_FALSE(verify_slot(other, proof));
}

// B builds a slot from two of A's entries: whichever branch he takes as known, the proof fails.
TEST_F(VectorProofs, ASlotOfTwoCardsHasNoProof) {
  SlotStatement statement = slot_206();
  // Indexes 10 and 20 are A's entries 11 and 21, so the slot is b times their sum and not b times
  // either one.
  statement.slot = multiply(b_.scalar, add(first_.entries[10], first_.entries[20]));
  // Entries 11 and 21 are the two that were mixed, and 1 has no part in the slot. prove_slot
  // returns a proof each time, but since the slot is not b·X for the claimed entry X, the
  // verifier's s·X - c·slot is not the k·X that was hashed.
  for (int entry : {11, 21, 1}) {
    EXPECT_FALSE(verify_slot(statement, prove_slot(statement, b_, entry))) << entry;
  }
}

}  // namespace
}  // namespace tk::sealer
