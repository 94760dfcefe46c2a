// The primitives against the published values: key derivation, the scalar, the key stream and
// the card hash.

#include "sealer/primitives.h"

#include <gtest/gtest.h>

#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::bytes32;
using testing::bytes64;
using testing::vector_bytes;

// Compares the derivation chain and the card hash with published vectors, and tries the hex
// functions on small cases. For each player the seed gives four subkeys; the first is reduced to a
// scalar and the second drives the key stream, so a wrong derivation also shows in the steps after
// it.
TEST(Primitives, DeriveEachPlayersValuesFromTheSeed) {
  for (const char* player : {"A", "B"}) {
    SCOPED_TRACE(player);
    std::string section = std::string("secrets of player ") + player;
    std::string p(player);
    Bytes32 seed = bytes32(vector_bytes("inputs", "seed_" + p));
    // 64 bytes, since the scalar reduction takes a 64-byte hash.
    Bytes kdf1 = derive_key(seed, kSubkeyScalar, 64);
    EXPECT_EQ(kdf1, vector_bytes(section, "kdf_" + p + "_1 (64 bytes)"));
    Bytes32 scalar = scalar_from_hash(bytes64(kdf1));
    EXPECT_EQ(Bytes(scalar.begin(), scalar.end()), vector_bytes(section, p == "A" ? "a" : "b"));
    Bytes permutation_key = derive_key(seed, kSubkeyPermutation, 32);
    EXPECT_EQ(permutation_key, vector_bytes(section, "kdf_" + p + "_2 (permutation key)"));
    EXPECT_EQ(key_stream(bytes32(permutation_key), 32),
              vector_bytes(section, "keystream_" + p + " first 32 bytes"));
    EXPECT_EQ(derive_key(seed, kSubkeyJointValue, 32),
              vector_bytes(section, "kdf_" + p + "_3 (joint-seed value r_" + p + ")"));
    EXPECT_EQ(derive_key(seed, kSubkeyNonce, 32),
              vector_bytes(section, "kdf_" + p + "_4 (nonce key NK_" + p + ")"));
  }
}

TEST(Primitives, HashesTheDomainAZeroByteAndTheInput) {
  Bytes game_id = vector_bytes("inputs", "game_id");
  auto card = u16(1);
  Bytes input = concat({game_id, card});
  Bytes expected_input = vector_bytes("card points", "hash_input_1");
  Bytes domain(kCardDomain.begin(), kCardDomain.end());
  EXPECT_EQ(concat({domain, Bytes{0}, input}), expected_input);
  // hash64 adds the domain and the zero byte itself, so it gets only the game id and card number,
  // not the joined bytes above.
  Bytes64 hash = hash64(kCardDomain, input);
  EXPECT_EQ(Bytes(hash.begin(), hash.end()), vector_bytes("card points", "hash_output_1"));
}

TEST(Primitives, HexRoundTripsAndRefusesWhatIsNotLowerCaseHex) {
  Bytes bytes;
  ASSERT_TRUE(from_hex("00ff7a", bytes));
  EXPECT_EQ(bytes, (Bytes{0x00, 0xff, 0x7a}));
  EXPECT_EQ(to_hex(bytes), "00ff7a");
  // In turn: an odd length, a letter past f, upper case, and a space.
  for (const char* bad : {"0", "0g", "FF", " 00"}) {
    EXPECT_FALSE(from_hex(bad, bytes)) << bad;
    // Still the bytes of the good text, as a refusal must leave the output alone.
    EXPECT_EQ(bytes, (Bytes{0x00, 0xff, 0x7a}));
  }
}

}  // namespace
}  // namespace tk::sealer
