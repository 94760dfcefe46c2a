#ifndef TK_SEALER_PRIMITIVES_H_
#define TK_SEALER_PRIMITIVES_H_

// The sealed protocol's primitives, every one of them libsodium's: the domain-separated BLAKE2b
// hashes, the reduction of a hash to a ristretto255 scalar, key derivation from a player's seed,
// the ChaCha20 key stream, fresh random bytes and the wiping of secrets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tk::sealer {

/// Bytes as they pass through the protocol.
using Bytes = std::vector<std::uint8_t>;
/// A read-only view of bytes.
using ByteView = std::span<const std::uint8_t>;
/// A 32-byte value: a seed, a key, a scalar, an element or a 32-byte hash.
using Bytes32 = std::array<std::uint8_t, 32>;
/// A 64-byte hash, the input of the scalar reduction and of the element derivation.
using Bytes64 = std::array<std::uint8_t, 64>;
/// A game id.
using GameId = std::array<std::uint8_t, 16>;

/// The context under which every value is derived from a player's seed.
inline constexpr std::string_view kKdfContext = "TKSEALD1";
/// The subkey ids of the values derived from a seed.
inline constexpr std::uint64_t kSubkeyScalar = 1;
inline constexpr std::uint64_t kSubkeyPermutation = 2;
inline constexpr std::uint64_t kSubkeyJointValue = 3;
inline constexpr std::uint64_t kSubkeyNonce = 4;

/// The hash domains, one for each use of a hash.
inline constexpr std::string_view kCardDomain = "TALVEK-SEALED-v1 card";
inline constexpr std::string_view kDeckDomain = "TALVEK-SEALED-v1 deck";
inline constexpr std::string_view kShareDomain = "TALVEK-SEALED-v1 share";
inline constexpr std::string_view kSlotDomain = "TALVEK-SEALED-v1 slot";
inline constexpr std::string_view kNonceDomain = "TALVEK-SEALED-v1 nonce";
inline constexpr std::string_view kCheckDomain = "TALVEK-SEALED-v1 check";
inline constexpr std::string_view kCommitDomain = "TALVEK-SEALED-v1 commit";
inline constexpr std::string_view kJointDomain = "TALVEK-SEALED-v1 joint";

/// Starts libsodium; every other function here calls it, so callers need not. Raises the
/// numbered error 7 when libsodium cannot start (it then has no memory for its tables).
void start_sodium();

/// BLAKE2b-256 of the domain, one zero byte, then `input`.
Bytes32 hash32(std::string_view domain, ByteView input);

/// BLAKE2b-512 of the domain, one zero byte, then `input`.
Bytes64 hash64(std::string_view domain, ByteView input);

/// BLAKE2b-256 keyed with `key`, over the domain, one zero byte, then `input`.
Bytes32 keyed_hash32(const Bytes32& key, std::string_view domain, ByteView input);

/// BLAKE2b-512 keyed with `key`, over the domain, one zero byte, then `input`.
Bytes64 keyed_hash64(const Bytes32& key, std::string_view domain, ByteView input);

/// The scalar that a 64-byte hash gives: the hash read as a little-endian integer modulo L.
Bytes32 scalar_from_hash(const Bytes64& hash);

/// `length` bytes derived from `seed` under the subkey id `id` and the context above.
Bytes derive_key(const Bytes32& seed, std::uint64_t id, std::size_t length);

/// The first `length` bytes of the ChaCha20 key stream of `key` (the deterministic random bytes).
Bytes key_stream(const Bytes32& key, std::size_t length);

/// `length` fresh random bytes from the system's generator.
Bytes random_bytes(std::size_t length);

/// Overwrites `bytes` with zeros in a way the compiler keeps: for secrets once they are used.
void wipe(std::span<std::uint8_t> bytes);

/// The concatenation of the given pieces, for the inputs of the hashes.
Bytes concat(std::initializer_list<ByteView> pieces);

/// `value` as two bytes, big-endian.
std::array<std::uint8_t, 2> u16(unsigned value);

/// Lower-case hexadecimal digits of `bytes`.
std::string to_hex(ByteView bytes);

/// `bytes` in base64 with the standard alphabet and `=` padding, in one piece.
std::string to_base64(ByteView bytes);

/// The bytes of canonical padded base64 text, every character used; false for any other text,
/// with `out` unchanged.
bool from_base64(std::string_view text, Bytes& out);

/// The bytes that `hex` (lower-case digits, an even number of them) stands for; false when it
/// holds anything else, with `out` unchanged.
bool from_hex(std::string_view hex, Bytes& out);

}  // namespace tk::sealer

#endif  // TK_SEALER_PRIMITIVES_H_
