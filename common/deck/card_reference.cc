// Card references as players type them. numeric_value reads the number at a text's start and
// ignores the rest, unlike the answers' parser, which refuses any text left over; the rounding to
// a 16-bit integer is done in ints, to keep libm's floor and fmod out of the static programs.

#include "common/deck/card_reference.h"

#include <charconv>
#include <limits>
#include <string>

#include "common/error.h"

namespace tk {

namespace {

bool is_skipped(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_decimal_digit(char c) {
  return c >= '0' && c <= '9';
}

char upper_letter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of a digit in `base` (8 or 16), or -1 when the character is none.
int digit_value(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

// A whole number in base 8 or 16 written straight after the "&"; blanks end it like any other
// character that is not a digit of the base.
double based_value(std::string_view text) {
  int base = 8;
  std::size_t at = 0;
  if (at < text.size() && upper_letter(text[at]) == 'H') {
    base = 16;
    ++at;
  } else if (at < text.size() && upper_letter(text[at]) == 'O') {
    ++at;
  }
  double value = 0;
  for (; at < text.size() && digit_value(text[at], base) >= 0; ++at)
    value = value * base + digit_value(text[at], base);
  return value;
}

// Reads the decimal literal whose blanks have been skipped. The digits are gathered into a
// plain literal for from_chars, so the decimal point never depends on the locale.
class DecimalReader {
 public:
  explicit DecimalReader(std::string_view text) : text_(text) {}

  double read() {
    std::string literal;
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = take() == '-';
    long long leading = 0;  // the power of ten of the first significant digit, for overflow
    bool seen_nonzero = false;
    int integer_digits = 0;
    while (is_decimal_digit(peek())) {
      char c = take();
      literal += c;
      ++integer_digits;
      if (c != '0') seen_nonzero = true;
      if (seen_nonzero) ++leading;
    }
    int fraction_digits = 0;
    if (peek() == '.') {
      take();
      literal += '.';
      while (is_decimal_digit(peek())) {
        char c = take();
        literal += c;
        ++fraction_digits;
        if (!seen_nonzero) {
          if (c != '0')
            seen_nonzero = true;
          else
            --leading;
        }
      }
    }
    if (integer_digits + fraction_digits == 0) return 0;
    long long exponent = read_exponent();
    if (!seen_nonzero) return negative ? -0.0 : 0.0;
    if (literal.front() == '.') literal.insert(literal.begin(), '0');
    literal += 'e';
    literal += std::to_string(exponent);
    double value = 0;
    auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
      value = leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
  }

 private:
  void skip() {
    while (at_ < text_.size() && is_skipped(text_[at_])) ++at_;
  }
  char peek() {
    skip();
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  char take() { return text_[at_++]; }

  // An exponent letter not followed by digits (after an optional sign) is left unread and
  // changes nothing: '1E' and '1E+' are 1.
  long long read_exponent() {
    std::size_t start = at_;
    char letter = upper_letter(peek());
    if (letter != 'E' && letter != 'D') return 0;
    take();
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = take() == '-';
    if (!is_decimal_digit(peek())) {
      at_ = start;
      return 0;
    }
    // Far beyond the range of a double already; the cap keeps the sum from overflowing.
    constexpr long long kCap = 100000000;
    long long exponent = 0;
    while (is_decimal_digit(peek())) {
      exponent = exponent * 10 + (take() - '0');
      if (exponent > kCap) exponent = kCap;
    }
    return negative ? -exponent : exponent;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

double numeric_value(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && is_skipped(text[first])) ++first;
  if (first < text.size() && text[first] == '&') return based_value(text.substr(first + 1));
  return DecimalReader(text.substr(first)).read();
}

std::int16_t round_to_int16(double value) {
  // Every value outside this range rounds to one that does not fit (NaN and the infinities fail
  // the test too), and inside it the whole part is exact in an int. Working in ints keeps libm
  // out: the programs take the two functions they need from the static libm, whose floor and
  // fmod would pull in the C library's internals.
  if (!(value > -32769 && value < 32768)) throw Error(kOverflow);
  int below = static_cast<int>(value);
  if (below > value) --below;  // the floor of a negative value with a fraction
  double rest = value - below;
  int rounded = below;
  if (rest > 0.5 || (rest == 0.5 && below % 2 != 0)) rounded = below + 1;
  if (rounded < -32768 || rounded > 32767) throw Error(kOverflow);
  return static_cast<std::int16_t>(rounded);
}

std::string_view trim_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

CardReference normalise_card_reference(std::string_view answer) {
  std::string entry(trim_blanks(answer));
  CardReference result;
  auto fail = [&](EntryError error) {
    result.error = error;
    result.shown = entry;
    return result;
  };
  if (entry.empty() || entry.size() > 5) return fail(EntryError::kBadInput);
  int position = round_to_int16(numeric_value(entry));
  if (position != 0) {
    if (position < 201 || position > 362) return fail(EntryError::kPositionRange);
    result.key = std::to_string(position);
    return result;
  }
  for (char& c : entry) c = upper_letter(c);
  if (entry.front() != 'A' || entry.back() != 'H') return fail(EntryError::kCardForm);
  std::string_view between = std::string_view(entry).substr(1, entry.size() - 2);
  if (between.empty()) return fail(EntryError::kBadInput);
  int card = round_to_int16(numeric_value(between));
  if (card < 1 || card > 162) return fail(EntryError::kCardNumberRange);
  result.key = 'A';
  result.key += std::to_string(card);
  result.key += 'H';
  return result;
}

std::string_view entry_error_message(EntryError error) {
  switch (error) {
    case EntryError::kBadInput:
      return "Error, Incorrect Card Number Input.";
    case EntryError::kPositionRange:
      return "Position Number Must be Between 201 and 362.";
    case EntryError::kCardForm:
      return "AH Card Numbers Must Begin With an A and End with a H.";
    case EntryError::kCardNumberRange:
      return "AH Card Numbers Must Be Between 1 and 162.";
    case EntryError::kNone:
      break;
  }
  return {};
}

}  // namespace tk
