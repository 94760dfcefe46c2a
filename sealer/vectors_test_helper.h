#ifndef TK_SEALER_VECTORS_TEST_HELPER_H_
#define TK_SEALER_VECTORS_TEST_HELPER_H_

// The protocol's published test vectors, read from the copy kept beside the tests: values by
// section and name, the blocks the vectors show whole, and the players they start from.

#include <string>
#include <string_view>

#include "sealer/primitives.h"
#include "sealer/state.h"

namespace tk::sealer::testing {

/// The value of `name` (the text before " = ") in the section whose heading starts with
/// `section` (the text inside the brackets); fails the test when it is missing.
std::string vector_text(std::string_view section, std::string_view name);

/// The bytes of a hex value of the vectors.
Bytes vector_bytes(std::string_view section, std::string_view name);

/// The whole block (BEGIN line to END line, each ended by a line feed) in the section: the first,
/// or the one after `index` others.
std::string vector_block(std::string_view section, std::size_t index = 0);

/// The text of tkdkseal's manual page, its escaped minus signs ("\\-") read as '-'.
std::string manual_page_text();

/// The state of player `letter` ('A' or 'B') of the published exchange, before anything is sent:
/// the published seed, and for A the published game id.
PlayerState published_player(char letter);

/// The body of the block in the section: its base64 lines decoded.
Bytes vector_body(std::string_view section);

/// The 32 bytes of a vector value; fails the test when it has another length.
Bytes32 bytes32(const Bytes& bytes);

/// The 64 bytes of a vector value; fails the test when it has another length.
Bytes64 bytes64(const Bytes& bytes);

}  // namespace tk::sealer::testing

#endif  // TK_SEALER_VECTORS_TEST_HELPER_H_
