// The sealed deck against the published vectors: card points, permutations (one with a
// rejected draw), both shuffles, the deck digest, the shares and what they open; and the
// validation of received elements and scalars.

#include "sealer/sealed_deck.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::bytes32;
using testing::vector_body;
using testing::vector_bytes;
using testing::vector_text;

GameId vector_game_id() {
  Bytes bytes = vector_bytes("inputs", "game_id");
  GameId id{};
  EXPECT_EQ(bytes.size(), id.size());
  // The expectation above does not stop the function, so the smaller of the two sizes keeps the
  // copy inside both buffers when the vector has the wrong length.
  std::copy_n(bytes.begin(), std::min(bytes.size(), id.size()), id.begin());
  return id;
}

Bytes as_bytes(const Bytes32& value) {
  return Bytes(value.begin(), value.end());
}

std::string permutation_text(const Permutation& p) {
  std::string text;
  // The separator goes before every number but the first, giving "5 17 2" without a space at
  // either end, as the comparison with the vectors' text needs.
  for (std::uint8_t k : p) text += (text.empty() ? "" : " ") + std::to_string(k);
  return text;
}

// The elements of a shuffle body, for comparing a made shuffle with the vectors' blocks.
Shuffle shuffle_of(const Bytes& body) {
  Shuffle shuffle;
  EXPECT_EQ(body.size(), kShuffleBodyBytes);
  // EXPECT_EQ records a failure and goes on, so a body of the wrong length must return here,
  // before the copies below read past its end.
  if (body.size() != kShuffleBodyBytes) return shuffle;
  std::copy_n(body.begin(), 32, shuffle.key.begin());
  for (std::size_t k = 0; k < shuffle.entries.size(); ++k) {
    // The key takes the first 32 bytes, so the entry at index 0 starts at byte 32 and the one at
    // index 161 at byte 5184.
    std::copy_n(body.begin() + static_cast<std::ptrdiff_t>(32 * (k + 1)), 32,
                shuffle.entries[k].begin());
  }
  return shuffle;
}

// Both players of the vectors, their secrets and their shuffles.
class VectorGame : public ::testing::Test {
 protected:
  // The steps depend on each other: A shuffles the card points with his secrets, then B shuffles
  // A's entries. The game id is already set by its member initialiser when this runs.
  void SetUp() override {
    derive_secrets(bytes32(vector_bytes("inputs", "seed_A")), a_);
    derive_secrets(bytes32(vector_bytes("inputs", "seed_B")), b_);
    points_ = card_points(game_id_);
    first_ = shuffle_first(points_, a_);
    second_ = shuffle_second(first_.entries, b_);
  }

  GameId game_id_ = vector_game_id();
  PlayerSecrets a_;
  PlayerSecrets b_;
  ElementList points_{};
  Shuffle first_;
  Shuffle second_;
};

TEST_F(VectorGame, CardPointsAreTheHashedElements) {
  EXPECT_EQ(as_bytes(points_[0]), vector_bytes("card points", "M_1"));
  EXPECT_EQ(as_bytes(points_[1]), vector_bytes("card points", "M_2"));
  // Index 161 is card 162, so the first and last card numbers are both checked against the
  // off-by-one between card and index.
  EXPECT_EQ(as_bytes(points_[161]), vector_bytes("card points", "M_162"));
  EXPECT_TRUE(card_points_usable(points_));
}

TEST_F(VectorGame, UnusableCardPointsAreRecognised) {
  ElementList repeated = points_;
  // The two equal points are far apart, so a check of neighbours alone would miss them; the search
  // finds index 7 when it reaches index 100.
  repeated[100] = repeated[7];
  EXPECT_FALSE(card_points_usable(repeated));
  ElementList identity = points_;
  // The identity stands at the last index, so the test also shows that the check runs to the end
  // of the list.
  identity[161] = Element{};
  EXPECT_FALSE(card_points_usable(identity));
}

// Compares each derived value with the vectors on its own, so a wrong subkey shows up here and not
// first as a wrong shuffle.
TEST_F(VectorGame, SecretsAndPermutationsFollowFromTheSeeds) {
  EXPECT_EQ(as_bytes(a_.scalar), vector_bytes("secrets of player A", "a"));
  EXPECT_EQ(as_bytes(b_.scalar), vector_bytes("secrets of player B", "b"));
  EXPECT_EQ(as_bytes(public_key(a_.scalar)), vector_bytes("secrets of player A", "PA"));
  EXPECT_EQ(as_bytes(public_key(b_.scalar)), vector_bytes("secrets of player B", "PB"));
  EXPECT_EQ(as_bytes(a_.nonce_key),
            vector_bytes("secrets of player A", "kdf_A_4 (nonce key NK_A)"));
  EXPECT_EQ(as_bytes(b_.joint_value),
            vector_bytes("secrets of player B", "kdf_B_3 (joint-seed value r_B)"));
  EXPECT_EQ(permutation_text(a_.permutation), vector_text("secrets of player A", "piA(1..162)"));
  EXPECT_EQ(permutation_text(b_.permutation), vector_text("secrets of player B", "piB(1..162)"));
}

TEST(Permutation, DrawsAgainWhenAWordIsRejected) {
  struct Case {
    const char* section;
    const char* key;
    const char* permutation;
    const char* words;
  };
  // The players' permutation keys and a third key whose stream has a rejected word run through the
  // same checks. The word count is compared as well, since it shows that a rejected word was read
  // and passed over.
  for (const Case& c : {
           Case{"secrets of player A", "kdf_A_2 (permutation key)", "piA(1..162)",
                "words drawn (32-bit) for piA"},
           Case{"secrets of player B", "kdf_B_2 (permutation key)", "piB(1..162)",
                "words drawn (32-bit) for piB"},
           Case{"permutation with a rejected draw", "kdf_R_2 (permutation key)", "piR(1..162)",
                "words drawn (32-bit) for piR"},
       }) {
    SCOPED_TRACE(c.section);
    int words = 0;
    Permutation p = permutation_from_key(bytes32(vector_bytes(c.section, c.key)), &words);
    EXPECT_EQ(permutation_text(p), vector_text(c.section, c.permutation));
    EXPECT_EQ(std::to_string(words), vector_text(c.section, c.words));
  }
}

TEST_F(VectorGame, ShufflesAreTheVectorBlocksBodies) {
  EXPECT_EQ(shuffle_body(first_), vector_body("SHUFFLE1 block"));
  EXPECT_EQ(shuffle_body(second_), vector_body("SHUFFLE2 block"));
  // The digest is taken from the vectors' own blocks and not from `first_` and `second_`, so a
  // fault in shuffling cannot hide or cause a failure here.
  EXPECT_EQ(as_bytes(deck_digest(game_id_, shuffle_of(vector_body("SHUFFLE1 block")),
                                 shuffle_of(vector_body("SHUFFLE2 block")))),
            vector_bytes("deck", "T (deck digest)"));
}

TEST_F(VectorGame, TheTopCardsAreTheComposedPermutations) {
  std::string cards;
  for (int index = 1; index <= 10; ++index) {
    // Builds entries such as "201=A66H": the position is 200 plus the index, and the card number
    // comes from composing the two permutations.
    cards += (cards.empty() ? "" : " ") + std::to_string(200 + index) + "=A" +
             std::to_string(card_at(index, a_.permutation, b_.permutation)) + "H";
  }
  EXPECT_EQ(cards, vector_text("deck", "cards at positions 201..210"));
}

TEST_F(VectorGame, SharesOpenTheCardForTheOtherPlayerOnly) {
  // B's share of 201 opens for A at entry 23, card 66.
  const Element& slot201 = second_.entries[0];
  EXPECT_EQ(as_bytes(slot201), vector_bytes("share: B", "X (X2[1])"));
  Element share_b = make_share(b_.scalar, slot201);
  EXPECT_EQ(as_bytes(share_b), vector_bytes("share: B", "D (b^-1 * X)"));
  EXPECT_EQ(vector_text("share: B", "A opens: D is SHUFFLE1 entry"), "23, card A66H");
  // Entry 23 is at index 22. Taking b off the slot gives back A's entry byte for byte, because the
  // encoding of an element is unique.
  EXPECT_EQ(first_.entries[22], share_b);
  EXPECT_EQ(open_by_first(share_b, first_.entries, a_.permutation), 66);
  // A's share of 206 opens for B to card 156.
  Element share_a = make_share(a_.scalar, second_.entries[5]);
  // The slot at 206 is index 5. A takes off a, B takes off b, and what remains must be one of the
  // card points.
  EXPECT_EQ(open_by_second(b_.scalar, share_a, points_), 156);
  EXPECT_EQ(vector_text("share: A", "card B sees at 206"), "A156H");
  // The slot itself, or a share of another slot, opens nothing.
  EXPECT_EQ(open_by_first(slot201, first_.entries, a_.permutation), std::nullopt);
  // B's share of his own slot is a·M; taking b off a second time gives b⁻¹·a·M, which is no card
  // point, so B learns nothing without A's share.
  EXPECT_EQ(open_by_second(b_.scalar, make_share(b_.scalar, slot201), points_), std::nullopt);
  // Every position opens to the card that the permutations put there.
  for (int index = 1; index <= kDeckSize; ++index) {
    const Element& slot = second_.entries[static_cast<std::size_t>(index - 1)];
    int card = card_at(index, a_.permutation, b_.permutation);
    // Both ways of opening must agree with the permutations at all 162 positions. ASSERT stops at
    // the first mismatch, which avoids a long run of equal failures.
    ASSERT_EQ(open_by_first(make_share(b_.scalar, slot), first_.entries, a_.permutation), card);
    ASSERT_EQ(open_by_second(b_.scalar, make_share(a_.scalar, slot), points_), card);
  }
}

TEST(Validation, ElementsMustBeCanonicalAndNotTheIdentity) {
  Bytes32 ones;
  // 32 bytes of 0xff stand for a number above the field prime, so they cannot be a canonical
  // encoding.
  ones.fill(0xff);
  Element non_canonical{};
  non_canonical[0] = 1;  // an odd field element is never a canonical encoding
  EXPECT_FALSE(is_valid_element(Element{}));
  EXPECT_FALSE(is_valid_element(ones));
  EXPECT_FALSE(is_valid_element(non_canonical));
  Scalar one{};
  one[0] = 1;
  // One times the base point is accepted, which shows that the test does not simply refuse
  // everything.
  EXPECT_TRUE(is_valid_element(public_key(one)));
}

TEST(Validation, ScalarsMustBeBelowTheGroupOrder) {
  // L = 2^252 + 27742317777372353535851937790883648493, little-endian.
  Bytes order;
  ASSERT_TRUE(from_hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010", order));
  Scalar l = bytes32(order);
  Scalar below = l;
  // The lowest byte of the order is 0xed, so taking 1 away gives 0xec without a borrow: the
  // largest canonical scalar.
  below[0] = static_cast<std::uint8_t>(below[0] - 1);
  Scalar ones;
  ones.fill(0xff);
  EXPECT_TRUE(is_canonical_scalar(Scalar{}));
  EXPECT_TRUE(is_canonical_scalar(below));
  // The order and the value just below it mark the exact boundary; a comparison that let the order
  // through would fail here.
  EXPECT_FALSE(is_canonical_scalar(l));
  EXPECT_FALSE(is_canonical_scalar(ones));
}

// The sealer's code recognises the identity by comparing with an all-zero Element, so these
// operations must return exactly that encoding and accept it as input, not report an error.
TEST(Validation, TheProductWithZeroIsTheIdentity) {
  Scalar one{};
  one[0] = 1;
  Element g = multiply_base(one);
  EXPECT_EQ(multiply_base(Scalar{}), Element{});
  EXPECT_EQ(multiply(Scalar{}, g), Element{});
  EXPECT_EQ(add(g, Element{}), g);
  EXPECT_EQ(subtract(g, g), Element{});
}

}  // namespace
}  // namespace tk::sealer
