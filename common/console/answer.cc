// The answers' parsers, strict where the card reference reader is lenient: a whole typed line is
// one item or "Redo from start". Numbers are rebuilt in the one form from_chars reads, so neither
// the locale nor the typed letter case changes a value, and octal goes through hexadecimal.

#include "common/console/answer.h"

#include <charconv>
#include <string>
#include <system_error>

namespace tk {

namespace {

bool is_gap(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Inside a decimal number a carriage return is ignored as well as the gaps of a text answer.
bool is_ignored_in_number(char c) {
  return is_gap(c) || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_type_mark(char c) {
  return c == '!' || c == '#' || c == '%' || c == '&';
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_octal_digit(char c) {
  return c >= '0' && c <= '7';
}

NumberAnswer accepted(double value) {
  // Zero has no sign in the programs' numbers: '-0' is the same answer as '0'.
  if (value == 0) value = 0;
  return {NumberStatus::kOk, value};
}

constexpr NumberAnswer kRedo{NumberStatus::kRedo, 0};
constexpr NumberAnswer kOverflow{NumberStatus::kOverflow, 0};

// Reads hexadecimal digits (no prefix) as the nearest double; too large a value overflows.
NumberAnswer from_hex_digits(const std::string& digits) {
  double value = 0;
  std::from_chars_result result =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::hex);
  if (result.ec == std::errc::result_out_of_range) return kOverflow;
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return kRedo;
  return accepted(value);
}

// Octal digits become the same bits written in hexadecimal, so that the conversion to the
// nearest double stays exact however many digits are typed.
std::string octal_as_hex(std::string_view octal) {
  std::string bits;
  for (char c : octal) {
    int v = c - '0';
    bits += (v & 4) ? '1' : '0';
    bits += (v & 2) ? '1' : '0';
    bits += (v & 1) ? '1' : '0';
  }
  bits.insert(0, (4 - bits.size() % 4) % 4, '0');
  std::string hex;
  for (std::string::size_type i = 0; i < bits.size(); i += 4) {
    int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 +
            (bits[i + 3] - '0');
    hex += "0123456789abcdef"[v];
  }
  return hex;
}

// A literal in another base: "&H" and hexadecimal digits, "&O" or "&" and octal digits. Its
// characters stand together (no blanks inside); a type mark and blanks may follow.
NumberAnswer parse_based_literal(std::string_view rest) {
  std::string::size_type i = 1;  // past the '&'
  bool hex = false;
  if (i < rest.size() && (rest[i] == 'H' || rest[i] == 'h')) {
    hex = true;
    ++i;
  } else if (i < rest.size() && (rest[i] == 'O' || rest[i] == 'o')) {
    ++i;
  }
  std::string::size_type first = i;
  while (i < rest.size() && (hex ? hex_digit_value(rest[i]) >= 0 : is_octal_digit(rest[i]))) ++i;
  if (i == first) return kRedo;
  std::string_view digits = rest.substr(first, i - first);
  while (i < rest.size() && is_ignored_in_number(rest[i])) ++i;
  if (i < rest.size() && is_type_mark(rest[i])) ++i;
  while (i < rest.size() && is_ignored_in_number(rest[i])) ++i;
  if (i != rest.size()) return kRedo;
  return from_hex_digits(hex ? std::string(digits) : octal_as_hex(digits));
}

// The parts of a decimal number once the ignored characters are gone.
struct DecimalForm {
  bool negative = false;
  std::string whole;     // digits before the point
  std::string fraction;  // digits after the point
  bool exponent_negative = false;
  std::string exponent;  // digits of the exponent, empty when there is none
};

// Checks the form of a decimal number: sign, digits with at most one point, an exponent
// letter with its sign and digits, a type mark, and nothing after it.
std::optional<DecimalForm> decimal_form(std::string_view compact) {
  DecimalForm form;
  std::string::size_type i = 0;
  auto at = [&](std::string::size_type k) { return k < compact.size() ? compact[k] : '\0'; };
  if (at(i) == '+' || at(i) == '-') form.negative = compact[i++] == '-';
  while (is_digit(at(i))) form.whole += compact[i++];
  if (at(i) == '.') {
    ++i;
    while (is_digit(at(i))) form.fraction += compact[i++];
  }
  if (form.whole.empty() && form.fraction.empty()) return std::nullopt;
  char letter = at(i);
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    ++i;
    if (at(i) == '+' || at(i) == '-') form.exponent_negative = compact[i++] == '-';
    while (is_digit(at(i))) form.exponent += compact[i++];
    if (form.exponent.empty()) return std::nullopt;
  }
  if (is_type_mark(at(i))) ++i;
  if (i != compact.size()) return std::nullopt;
  return form;
}

// Whether a number too far from 1 for a double is too large (true) or too small (false): the
// power of ten of its first non-zero digit decides.
bool is_too_large(const DecimalForm& form) {
  long long lead = 0;
  std::string::size_type first = form.whole.find_first_not_of('0');
  if (first != std::string::npos) {
    lead = static_cast<long long>(form.whole.size() - first) - 1;
  } else {
    lead = -static_cast<long long>(form.fraction.find_first_not_of('0')) - 1;
  }
  // The exponent may have many digits; only its sign and rough size matter here.
  long long exponent = 0;
  for (char c : form.exponent) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > 100000) break;
  }
  if (form.exponent_negative) exponent = -exponent;
  return lead + exponent > 0;
}

NumberAnswer parse_decimal(std::string_view line) {
  std::string compact;
  for (char c : line) {
    if (!is_ignored_in_number(c)) compact += c;
  }
  if (compact.empty()) return accepted(0);
  std::optional<DecimalForm> form = decimal_form(compact);
  if (!form) return kRedo;

  // Rebuilt in the one form from_chars reads, so no locale or typed letter case is involved.
  std::string text = (form->whole.empty() ? "0" : form->whole) + "." + form->fraction;
  if (!form->exponent.empty()) text += (form->exponent_negative ? "e-" : "e") + form->exponent;
  double value = 0;
  std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (is_too_large(*form)) return kOverflow;
    return accepted(0);
  }
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return kRedo;
  return accepted(form->negative ? -value : value);
}

}  // namespace

std::optional<std::string> parse_text_answer(std::string_view line) {
  std::string_view::size_type i = 0;
  while (i < line.size() && is_gap(line[i])) ++i;
  std::string item;
  if (i < line.size() && line[i] == '"') {
    std::string_view::size_type close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      item = line.substr(i + 1);
      i = line.size();
    } else {
      item = line.substr(i + 1, close - i - 1);
      i = close + 1;
    }
  } else {
    std::string_view::size_type comma = line.find(',', i);
    if (comma == std::string_view::npos) comma = line.size();
    item = line.substr(i, comma - i);
    // Only blanks are dropped at the end; a tab there is part of the answer.
    item.erase(item.find_last_not_of(' ') + 1);
    i = comma;
  }
  while (i < line.size() && is_gap(line[i])) ++i;
  if (i != line.size()) return std::nullopt;
  return item;
}

NumberAnswer parse_number_answer(std::string_view line) {
  std::string_view::size_type i = 0;
  while (i < line.size() && is_ignored_in_number(line[i])) ++i;
  if (i < line.size() && line[i] == '&') {
    // A lone '&' after a number is its type mark; at the start it opens a literal in
    // another base.
    return parse_based_literal(line.substr(i));
  }
  return parse_decimal(line);
}

}  // namespace tk
