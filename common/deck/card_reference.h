#ifndef TK_COMMON_DECK_CARD_REFERENCE_H_
#define TK_COMMON_DECK_CARD_REFERENCE_H_

// A typed card reference (a position number 201..362, or a card number A1H..A162H) turned into the
// key that a deck file's line holds, or into the entry error shown under the answer.

#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

/// The entry errors that a typed card reference can give.
enum class EntryError {
  kNone,
  kBadInput,         // length not 1..5, or nothing between A and H
  kPositionRange,    // position number outside 201..362
  kCardForm,         // card number not beginning with A or not ending with H
  kCardNumberRange,  // card number outside 1..162
};

/// The result of normalise_card_reference.
struct CardReference {
  /// The search key ('201', 'A5H') when error is kNone.
  std::string key;
  /// The entry error, or kNone.
  EntryError error = EntryError::kNone;
  /// The answer as it stood at the failing test (trimmed; upper-cased in the card form).
  std::string shown;
};

/// The value of a text read as a number literal from its start; 0 when no digit comes.
double numeric_value(std::string_view text);

/// Rounds to the nearest integer, halves to even; raises error 6 outside -32768..32767.
std::int16_t round_to_int16(double value);

/// Turns a typed card reference into a search key or an entry error; raises 6 on overflow.
CardReference normalise_card_reference(std::string_view answer);

/// The message that an entry error shows under the answer; empty for kNone.
std::string_view entry_error_message(EntryError error);

/// Removes blanks (character 32 only) at both ends.
std::string_view trim_blanks(std::string_view text);

}  // namespace tk

#endif  // TK_COMMON_DECK_CARD_REFERENCE_H_
