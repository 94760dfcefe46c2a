// Card references as players type them: the key or the entry error with the answer as tested,
// the number read from a text's start, the rounding to 16 bits, and the trimming of blanks.

#include "common/deck/card_reference.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/error.h"

namespace tk {
namespace {

const char* error_name(EntryError error) {
  switch (error) {
    case EntryError::kNone:
      return "none";
    case EntryError::kBadInput:
      return "bad input";
    case EntryError::kPositionRange:
      return "position range";
    case EntryError::kCardForm:
      return "card form";
    case EntryError::kCardNumberRange:
      return "card number range";
  }
  return "?";
}

// The whole result as one line, so a case compares every field at once; an overflow is
// written as "error 6".
std::string outcome(std::string_view answer) {
  try {
    CardReference result = normalise_card_reference(answer);
    if (result.error == EntryError::kNone) return "key '" + result.key + "'";
    return std::string(error_name(result.error)) + ", shown '" + result.shown + "'" +
           (result.key.empty() ? "" : ", key '" + result.key + "'");
  } catch (const Error& e) {
    return "error " + std::to_string(e.code());
  }
}

TEST(NormaliseCardReference, GivesTheKeyOrTheEntryErrorWithTheAnswerAsTested) {
  struct Case {
    const char* answer;
    const char* expected;
  };
  const Case cases[] = {
      // Card numbers: letter case, leading zeros, blanks and fractions inside.
      {"a12h", "key 'A12H'"},
      {"A012H", "key 'A12H'"},
      {"A 12H", "key 'A12H'"},
      {"  a5h  ", "key 'A5H'"},
      {"A005H", "key 'A5H'"},
      {"A1.5H", "key 'A2H'"},
      {"A2.5H", "key 'A2H'"},
      {"A1E2H", "key 'A100H'"},
      {"A1H", "key 'A1H'"},
      {"A162H", "key 'A162H'"},
      {"A&HFH", "key 'A15H'"},
      {"a&o7h", "key 'A7H'"},
      // A type mark or an exponent letter without digits ends the number.
      {"A1EH", "key 'A1H'"},
      {"A12%H", "key 'A12H'"},
      {"201%", "key '201'"},
      {"201#", "key '201'"},
      {"21E+H", "position range, shown '21E+H'"},
      // Position numbers: halves to even, blanks between digits, other bases, signs.
      {"201", "key '201'"},
      {"362", "key '362'"},
      {"201.5", "key '202'"},
      {"362.5", "key '362'"},
      {"362.4", "key '362'"},
      {"2 0 1", "key '201'"},
      {"&HC9", "key '201'"},
      {"&311", "key '201'"},
      {"0201", "key '201'"},
      {"+250", "key '250'"},
      {"25E1", "key '250'"},
      {"201ab", "key '201'"},
      // Length not 1..5, or nothing between A and H.
      {"", "bad input, shown ''"},
      {"     ", "bad input, shown ''"},
      {"123456", "bad input, shown '123456'"},
      {"number", "bad input, shown 'number'"},
      {" a5h ab ", "bad input, shown 'a5h ab'"},
      {"AH", "bad input, shown 'AH'"},
      {"ah", "bad input, shown 'AH'"},
      // Position numbers out of range; the entry is shown trimmed but not upper-cased.
      {"200.5", "position range, shown '200.5'"},
      {"-201", "position range, shown '-201'"},
      {"5", "position range, shown '5'"},
      {"363", "position range, shown '363'"},
      {"12h", "position range, shown '12h'"},
      {"1A2H", "position range, shown '1A2H'"},
      // Value 0 takes the card way, which needs A first and H last.
      {"A", "card form, shown 'A'"},
      {"H", "card form, shown 'H'"},
      {"0", "card form, shown '0'"},
      {"0.4", "card form, shown '0.4'"},
      {"quit", "card form, shown 'QUIT'"},
      {"b5h", "card form, shown 'B5H'"},
      {"a5", "card form, shown 'A5'"},
      {"-A5H", "card form, shown '-A5H'"},
      // Card numbers out of range.
      {"A163H", "card number range, shown 'A163H'"},
      {"a0h", "card number range, shown 'A0H'"},
      {"AxH", "card number range, shown 'AXH'"},
      {"A-5H", "card number range, shown 'A-5H'"},
      {"A.4H", "card number range, shown 'A.4H'"},
      // An "&" not directly followed by a digit of its base reads as 0.
      {"A&H", "card number range, shown 'A&H'"},
      {"A&HH", "card number range, shown 'A&HH'"},
      {"A& 7H", "card number range, shown 'A& 7H'"},
      {"&H", "card form, shown '&H'"},
      // Too large for a 16-bit integer: the overflow error, not an entry error.
      {"99999", "error 6"},
      {"9E9", "error 6"},
      {"32768", "error 6"},
      {"A1E9H", "error 6"},
      {"A9E4H", "error 6"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(c.answer), c.expected) << "answer '" << c.answer << "'";
}

TEST(NumericValue, ReadsTheNumberAtTheStartOfTheText) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"201", 201},
      {"201abc", 201},
      {"12H", 12},
      {"A12H", 0},
      {"", 0},
      {"-", 0},
      {".", 0},
      {"+.", 0},
      {"-12.5", -12.5},
      {".5", 0.5},
      {"1.2.3", 1.2},
      // Type marks and exponent letters without digits end the number.
      {"201%", 201},
      {"201!", 201},
      {"1.5#", 1.5},
      {"1E", 1},
      {"1E+", 1},
      {"1EX5", 1},
      {"1E2", 100},
      {"1e-2", 0.01},
      {"1D2", 100},
      {"1E2E3", 100},
      {"1.E2", 100},
      // Blanks, tabs, line feeds and carriage returns are skipped anywhere.
      {"2 0 1", 201},
      {" \t2\r\n01 ", 201},
      {"- 5", -5},
      {"1 E 2", 100},
      {"1 . 5", 1.5},
      // Other bases, directly after the "&" only.
      {"&", 0},
      {"&H", 0},
      {"&O", 0},
      {"&HZ", 0},
      {"&HC9", 201},
      {"&hff", 255},
      {"&H1G", 1},
      {"&o17", 15},
      {"&O17", 15},
      {"&17", 15},
      {"&18", 1},
      {"&8", 0},
      {"  &17", 15},
      {"& H1", 0},
      {"& 17", 0},
      {"&1 7", 1},
      {"-&17", 0},
      // Beyond the range of a double.
      {"1E400", inf},
      {"-1E400", -inf},
      {"1E-400", 0},
      {"0.0000000000000000000000000000001E31", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numeric_value(c.text), c.value) << "text '" << c.text << "'";
  EXPECT_EQ(numeric_value(std::string("1\0"
                                      "2",
                                      3)),
            1);
}

TEST(RoundToInt16, RoundsHalvesToEvenAndRaisesOverflowOutsideTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    std::optional<int> rounded;  // none: error 6
  };
  const Case cases[] = {
      {0, 0},
      {-0.0, 0},
      {200.5, 200},
      {201.5, 202},
      {362.5, 362},
      {2.4, 2},
      {2.6, 3},
      {0.49999999999999994, 0},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {-2.6, -3},
      {32766.5, 32766},
      {32767.4, 32767},
      {32767.5, std::nullopt},
      {32768, std::nullopt},
      {-32768.5, -32768},
      {-32768.51, std::nullopt},
      {-32769, std::nullopt},
      {1e300, std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<int> got;
    int code = 0;
    try {
      got = round_to_int16(c.value);
    } catch (const Error& e) {
      code = e.code();
    }
    EXPECT_EQ(got, c.rounded) << "value " << c.value;
    EXPECT_EQ(code, c.rounded ? 0 : kOverflow) << "value " << c.value;
  }
}

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
  EXPECT_EQ(trim_blanks("  a b  "), "a b");
  EXPECT_EQ(trim_blanks("\ta\t"), "\ta\t");
  EXPECT_EQ(trim_blanks("   "), "");
  EXPECT_EQ(trim_blanks(""), "");
}

}  // namespace
}  // namespace tk
