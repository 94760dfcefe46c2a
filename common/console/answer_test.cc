// The answers' parsers on typed lines: one text item or "Redo from start", and numbers in every
// form they take, each read as the double nearest to what was typed.

#include "common/console/answer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tk {
namespace {

// A text answer's outcome in one printable string: the item between brackets, or "Redo".
std::string text_outcome(std::string_view line) {
  std::optional<std::string> item = parse_text_answer(line);
  return item ? "[" + *item + "]" : "Redo";
}

struct TextCase {
  std::string line;
  std::string outcome;
};

TEST(ParseTextAnswer, TakesTheLineApartAsOneItem) {
  const TextCase cases[] = {
      {"", "[]"},
      {"   ", "[]"},
      {"\"\"", "[]"},
      {"\"", "[]"},
      {"deck1", "[deck1]"},
      {"   deck1   ", "[deck1]"},
      {" \t\n deck1", "[deck1]"},
      {"a b", "[a b]"},
      // Only blanks are dropped at the end of an unquoted item; tabs there stay in it.
      {"ab\t", "[ab\t]"},
      {"ab \t  ", "[ab \t]"},
      {"ab\"c", "[ab\"c]"},
      {"ab\"", "[ab\"]"},
      {"a\rb", "[a\rb]"},
      {"DECK,1", "Redo"},
      {"ab,", "Redo"},
      {",", "Redo"},
      {"ab ,", "Redo"},
      // A quoted item keeps its blanks and commas and may lack its closing quote.
      {"\"a,b\"", "[a,b]"},
      {"\"  a b  \"", "[  a b  ]"},
      {"  \"ab\" \t\n", "[ab]"},
      {"\"ab", "[ab]"},
      {"\"a,b", "[a,b]"},
      {"\"ab\" x", "Redo"},
      {"\"ab\",", "Redo"},
      {"\"ab\"\"c\"", "Redo"},
      {"y", "[y]"},
      {" y ", "[y]"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(text_outcome(c.line), c.outcome) << "line: \"" << c.line << "\"";
  }
}

// A number answer's outcome in one printable string; the value in hexadecimal floating form
// so that every bit, the sign of zero included, takes part in the comparison.
std::string hex_value(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", value);
  return buffer;
}

std::string number_outcome(const NumberAnswer& answer) {
  switch (answer.status) {
    case NumberStatus::kOk:
      return "Ok " + hex_value(answer.value);
    case NumberStatus::kRedo:
      return "Redo";
    case NumberStatus::kOverflow:
      return "Overflow";
  }
  return "?";
}

std::string ok(double value) {
  return "Ok " + hex_value(value);
}
const std::string kRedo = "Redo";
const std::string kOverflow = "Overflow";

struct NumberCase {
  std::string line;
  std::string outcome;
};

void expect_number_cases(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(number_outcome(parse_number_answer(c.line)), c.outcome)
        << "line: \"" << c.line << "\"";
  }
}

TEST(ParseNumberAnswer, DecimalNumbers) {
  expect_number_cases({
      {"", ok(0)},
      {"   ", ok(0)},
      {" \t\n\r", ok(0)},
      {"0", ok(0)},
      {"-0", ok(0)},
      {"-0.0e5", ok(0)},
      {"  -12.5  ", ok(-12.5)},
      {"+5", ok(5)},
      {".5", ok(0.5)},
      {"5.", ok(5)},
      {"007", ok(7)},
      {"32768", ok(32768)},
      {"-32768", ok(-32768)},
      {"1.0000001", ok(1.0000001)},
      {"1e3", ok(1000)},
      {"1E3", ok(1000)},
      {"1d3", ok(1000)},
      {"1.5D+3", ok(1500)},
      {"1e-2", ok(0.01)},
      {"2D-1", ok(0.2)},
      {"1e0000000000000000000000000003", ok(1000)},
      // Blanks, tabs, line feeds and carriage returns count for nothing inside a number.
      {"1 234", ok(1234)},
      {"- 1 2 . 5 e 1", ok(-125)},
      {"1 e - 3", ok(0.001)},
      {"1\t2\n3\r4", ok(1234)},
      // A type mark may close the number and changes nothing.
      {"5!", ok(5)},
      {"5#", ok(5)},
      {"5%", ok(5)},
      {"5&", ok(5)},
      {"1.5e2 ! ", ok(150)},
      {"1,5", kRedo},
      {"abc", kRedo},
      {"12x", kRedo},
      {"+", kRedo},
      {"-", kRedo},
      {".", kRedo},
      {"-.", kRedo},
      {"-.e1", kRedo},
      {"e3", kRedo},
      {"1e", kRedo},
      {"1e+", kRedo},
      {"1E-", kRedo},
      {"1.2.3", kRedo},
      {"--5", kRedo},
      {"+-5", kRedo},
      {"1e3.5", kRedo},
      {"1e3e3", kRedo},
      {"5!!", kRedo},
      {"5!3", kRedo},
      {"!5", kRedo},
      {"0x10", kRedo},
      {"inf", kRedo},
      {"nan", kRedo},
      {"1f", kRedo},
  });
}

TEST(ParseNumberAnswer, ValueIsTheDoubleNearestTheTypedDecimal) {
  // The literals below are converted by the compiler, independently of the parser.
  expect_number_cases({
      {"0.1", ok(0.1)},
      {"0.3", ok(0.3)},
      {"12345.678", ok(std::bit_cast<double>(std::uint64_t{0x40C81CD6C8B43958}))},
      {"-12345.678", ok(-std::bit_cast<double>(std::uint64_t{0x40C81CD6C8B43958}))},
      {"9007199254740993", ok(9007199254740992.0)},
      {"0.30000000000000004441", ok(0.30000000000000004441)},
      {"1e-310", ok(1e-310)},
      {"4.9406564584124654e-324", ok(std::numeric_limits<double>::denorm_min())},
      {"1.7976931348623158e308", ok(DBL_MAX)},
      {"1.7976931348623159e308", kOverflow},
      {"1e309", kOverflow},
      {"-1e309", kOverflow},
      {"1e309!", kOverflow},
      // The form is checked before the value: a faulty answer is refused even when too large.
      {"1e309x", kRedo},
      {"1000e306", kOverflow},
      {"1e99999999999999999999", kOverflow},
      {"0.001e311", ok(1e308)},
      // Too small for a double reads as zero, without a sign.
      {"1e-400", ok(0)},
      {"-1e-400", ok(0)},
      {"1000e-99999999999999999999", ok(0)},
      {"0e999999", ok(0)},
  });
}

TEST(ParseNumberAnswer, HexadecimalAndOctalLiterals) {
  expect_number_cases({
      {"&HFFFF", ok(65535)},
      {"&hff", ok(255)},
      {"&H7fFf", ok(32767)},
      {"&H0", ok(0)},
      {"  &H10  ", ok(16)},
      {"&H10%", ok(16)},
      {"&H10 #", ok(16)},
      {"&O17", ok(15)},
      {"&o17", ok(15)},
      {"&17", ok(15)},
      {"&0", ok(0)},
      // 2^54 + 1 has no double; the nearest is 2^54.
      {"&O1000000000000000001", ok(std::ldexp(1.0, 54))},
      {"&H40000000000001", ok(std::ldexp(1.0, 54))},
      {"&O1" + std::string(341, '0'), ok(std::ldexp(1.0, 1023))},
      {"&O1" + std::string(342, '0'), kOverflow},
      {"&H" + std::string(257, 'F'), kOverflow},
      // The literal's characters stand together: no blanks inside it.
      {"&H", kRedo},
      {"&O", kRedo},
      {"&", kRedo},
      {"& H10", kRedo},
      {"& 17", kRedo},
      {"&H 10", kRedo},
      {"&H1 0", kRedo},
      {"&H1G", kRedo},
      {"&18", kRedo},
      {"&O8", kRedo},
      {"&H10%%", kRedo},
      {"&H10,", kRedo},
      // A literal in another base has no sign.
      {"-&H10", kRedo},
      {"+&O7", kRedo},
  });
}

}  // namespace
}  // namespace tk
