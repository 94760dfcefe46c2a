// The sealed protocol's primitives over libsodium.

#include "sealer/primitives.h"

#include <sodium.h>

#include "common/error.h"

namespace tk::sealer {

namespace {

// BLAKE2b of the domain, a zero byte and the input, keyed when `key` is not null.
void domain_hash(std::uint8_t* out, std::size_t out_length, const Bytes32* key,
                 std::string_view domain, ByteView input) {
  start_sodium();
  crypto_generichash_state state;
  // A null key of length 0 selects the unkeyed hash. The output length enters BLAKE2b's own
  // parameters, so a 32-byte hash is not the first half of the 64-byte one.
  crypto_generichash_init(&state, key ? key->data() : nullptr, key ? key->size() : 0, out_length);
  const std::uint8_t zero = 0;
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(domain.data()),
                            domain.size());
  // Marks where the domain ends: without it domain "ab" with input "c" would hash like "a" with
  // "bc". It works because none of the header's domains contains a zero byte.
  crypto_generichash_update(&state, &zero, 1);
  crypto_generichash_update(&state, input.data(), input.size());
  crypto_generichash_final(&state, out, out_length);
  sodium_memzero(&state, sizeof state);
}

}  // namespace

void start_sodium() {
  // sodium_init gives 1 when it has already run, so only a negative result is a failure. The
  // static runs it once and keeps the outcome, so after a failure each later call throws too.
  static const bool started = sodium_init() >= 0;
  if (!started) throw Error(kOutOfMemory);
}

Bytes32 hash32(std::string_view domain, ByteView input) {
  Bytes32 out;
  domain_hash(out.data(), out.size(), nullptr, domain, input);
  return out;
}

Bytes64 hash64(std::string_view domain, ByteView input) {
  Bytes64 out;
  domain_hash(out.data(), out.size(), nullptr, domain, input);
  return out;
}

Bytes32 keyed_hash32(const Bytes32& key, std::string_view domain, ByteView input) {
  Bytes32 out;
  domain_hash(out.data(), out.size(), &key, domain, input);
  return out;
}

Bytes64 keyed_hash64(const Bytes32& key, std::string_view domain, ByteView input) {
  Bytes64 out;
  domain_hash(out.data(), out.size(), &key, domain, input);
  return out;
}

Bytes32 scalar_from_hash(const Bytes64& hash) {
  start_sodium();
  Bytes32 scalar;
  crypto_core_ristretto255_scalar_reduce(scalar.data(), hash.data());
  return scalar;
}

Bytes derive_key(const Bytes32& seed, std::uint64_t id, std::size_t length) {
  start_sodium();
  Bytes out(length);
  // libsodium takes 16 to 64 bytes of output and reads exactly eight bytes of context, the length
  // of kKdfContext.
  crypto_kdf_derive_from_key(out.data(), out.size(), id, kKdfContext.data(), seed.data());
  return out;
}

Bytes key_stream(const Bytes32& key, std::size_t length) {
  start_sodium();
  Bytes out(length);
  randombytes_buf_deterministic(out.data(), out.size(), key.data());
  return out;
}

Bytes random_bytes(std::size_t length) {
  start_sodium();
  Bytes out(length);
  randombytes_buf(out.data(), out.size());
  return out;
}

void wipe(std::span<std::uint8_t> bytes) {
  sodium_memzero(bytes.data(), bytes.size());
}

Bytes concat(std::initializer_list<ByteView> pieces) {
  Bytes out;
  // Adds no lengths between pieces: {1}, {2, 3} and {1, 2}, {3} join alike, so callers must keep
  // the sizes fixed where that matters.
  for (ByteView piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

std::array<std::uint8_t, 2> u16(unsigned value) {
  return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xff)};
}

std::string to_hex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

std::string to_base64(ByteView bytes) {
  start_sodium();
  // The macro counts the terminating zero: three bytes need 4 + 1 = 5 characters.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating zero
  return text;
}

bool from_base64(std::string_view text, Bytes& out) {
  start_sodium();
  // Room for three bytes per four characters and a spare group, so eight characters get 9 bytes
  // where at most 6 are used.
  Bytes bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Because `end` is passed, libsodium stops at the first foreign character without failing, so
  // the comparison with the text's end is what refuses leftovers. The null ignore set makes line
  // breaks foreign too.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  bytes.resize(length);
  out = std::move(bytes);
  return true;
}

bool from_hex(std::string_view hex, Bytes& out) {
  // Halving an odd count below would drop the last digit unnoticed, so "0" would pass as no bytes.
  if (hex.size() % 2 != 0) return false;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Bytes bytes(hex.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    int high = digit(hex[2 * i]);
    int low = digit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  out = std::move(bytes);
  return true;
}

}  // namespace tk::sealer
