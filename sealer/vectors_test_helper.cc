// Reads the protocol's test vectors from the copy kept beside the tests.

#include "sealer/vectors_test_helper.h"

#include <gtest/gtest.h>

#include <sodium.h>
#include <algorithm>

#include <fstream>
#include <sstream>

namespace tk::sealer::testing {

namespace {

// The lines of the section whose heading starts with `section`.
std::string section_text(std::string_view section) {
  std::ifstream file(TK_SEALER_VECTORS, std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  std::string text = all.str();
  // The line feed keeps a bracket in the middle of a line from counting as a heading. The closing
  // bracket is left out, so a prefix is enough, and the first heading that matches wins.
  std::string heading = "\n[" + std::string(section);
  std::size_t start = text.find(heading);
  if (start == std::string::npos) {
    ADD_FAILURE() << "no section [" << section << "] in the vectors";
    return "";
  }
  // The search starts past the line feed that opens the match; without the + 1 it would find that
  // one and return the heading as text.
  start = text.find('\n', start + 1) + 1;
  std::size_t end = text.find("\n[", start);
  // The + 1 keeps the line feed before the next heading: with start 10 and end 25, 16 bytes are
  // taken. vector_block needs it when an END line closes the section.
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

}  // namespace

std::string vector_text(std::string_view section, std::string_view name) {
  std::istringstream lines(section_text(section));
  std::string prefix = std::string(name) + " = ";
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  }
  ADD_FAILURE() << "no value " << name << " in section [" << section << "]";
  return "";
}

Bytes vector_bytes(std::string_view section, std::string_view name) {
  Bytes bytes;
  EXPECT_TRUE(from_hex(vector_text(section, name), bytes)) << name << " is not hex";
  return bytes;
}

std::string vector_block(std::string_view section, std::size_t index) {
  std::string text = section_text(section);
  const std::string begin_line = "-----BEGIN TALVEK SEALED-----\n";
  const std::string end_line = "-----END TALVEK SEALED-----\n";
  std::size_t start = text.find(begin_line);
  // The loop must stop at npos, since npos + 1 is 0 and would restart the search at the first
  // block.
  for (std::size_t i = 0; i < index && start != std::string::npos; ++i) {
    start = text.find(begin_line, start + 1);
  }
  std::size_t end = start == std::string::npos ? start : text.find(end_line, start);
  if (start == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "no block in section [" << section << "]";
    return "";
  }
  return text.substr(start, end + end_line.size() - start);
}

Bytes vector_body(std::string_view section) {
  std::istringstream lines(vector_block(section));
  std::string base64;
  bool in_body = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Check: ")) break;
    // The flag is set after this append, so the "Bytes: " line stays out of the body and the line
    // after it is the first one taken.
    if (in_body) base64 += line;
    if (line.starts_with("Bytes: ")) in_body = true;
  }
  Bytes body(base64.size());
  std::size_t length = 0;
  // With no end pointer and no characters to ignore, libsodium refuses text that it cannot decode
  // to its end, a stray carriage return included. Decoded bytes are fewer than base64 characters,
  // so the buffer is large enough.
  EXPECT_EQ(sodium_base642bin(body.data(), body.size(), base64.data(), base64.size(), nullptr,
                              &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0)
      << "the block in section [" << section << "] has no base64 body";
  body.resize(length);
  return body;
}

std::string manual_page_text() {
  std::ifstream file(TK_SEALER_MAN_PAGE, std::ios::binary);
  std::stringstream all;
  all << file.rdbuf();
  std::string text = all.str();
  EXPECT_FALSE(text.empty()) << "cannot read " << TK_SEALER_MAN_PAGE;
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the backslash is dropped; the next round adds the minus sign. Other escapes stay as
    // they are.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    plain += text[i];
  }
  return plain;
}

PlayerState published_player(char letter) {
  PlayerState state;
  state.letter = letter;
  Bytes seed = vector_bytes("inputs", std::string("seed_") + letter);
  EXPECT_EQ(seed.size(), state.seed.bytes.size());
  std::copy_n(seed.begin(), std::min(seed.size(), state.seed.bytes.size()),
              state.seed.bytes.begin());
  if (letter == 'A') {
    Bytes game = vector_bytes("inputs", "game_id");
    state.game.emplace();
    EXPECT_EQ(game.size(), state.game->size());
    std::copy_n(game.begin(), std::min(game.size(), state.game->size()), state.game->begin());
  }
  return state;
}

namespace {

// The bytes of `bytes` in a fixed-size array, which the test expects to be as long.
template <typename Array>
Array fixed_bytes(const Bytes& bytes) {
  // A wrong length fails the test without stopping it, so the copy is bounded: 30 bytes for a
  // Bytes32 leave its last two zero, and 40 lose the last eight.
  Array out{};
  EXPECT_EQ(bytes.size(), out.size());
  std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
  return out;
}

}  // namespace

Bytes32 bytes32(const Bytes& bytes) {
  return fixed_bytes<Bytes32>(bytes);
}

Bytes64 bytes64(const Bytes& bytes) {
  return fixed_bytes<Bytes64>(bytes);
}

}  // namespace tk::sealer::testing
