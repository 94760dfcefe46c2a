// Numbers as the programs write them, in their sign, digits and blank frame. A whole number of up
// to sixteen digits is written from its integer value, the common case of a typed seed; any other
// goes through to_chars, which rounds from the exact binary value.

#include "common/console/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tk {

namespace {

// Sixteen significant digits: what a double shows in every number the programs write.
constexpr int kDigits = 16;

std::string framed(bool negative, const std::string& body) {
  return (negative ? "-" : " ") + body + " ";
}

}  // namespace

std::string number_text(int value) {
  // Through long long so that the most negative int keeps its digits.
  long long magnitude = std::llabs(static_cast<long long>(value));
  return framed(value < 0, std::to_string(magnitude));
}

std::string number_text(double value) {
  // Negative zero is zero: no sign shows.
  if (value == 0) return framed(false, "0");
  bool negative = std::signbit(value);
  double magnitude = std::fabs(value);
  if (!std::isfinite(magnitude)) {
    // No answer or computation of the programs yields these; keep the frame all the same.
    return framed(negative && !std::isnan(value), std::isnan(value) ? "NAN" : "INF");
  }

  // A whole number of at most sixteen digits is its digits exactly, whatever the rounding: the
  // common case (a seed as a player types it) is written without the floating-point formatting
  // and its tables.
  if (magnitude < 1e16) {
    auto whole = static_cast<long long>(magnitude);
    if (static_cast<double>(whole) == magnitude) return framed(negative, std::to_string(whole));
  }

  // to_chars rounds from the exact binary value, halves to even: 'd.ddddddddddddddde+XX'.
  char buffer[64];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                              std::chars_format::scientific, kDigits - 1);
  std::string scientific(buffer, result.ptr);
  std::string::size_type e_at = scientific.find('e');
  int exponent = 0;  // the power of ten of the first digit ('+' is not read by from_chars)
  std::string::size_type exponent_at = e_at + (scientific[e_at + 1] == '+' ? 2 : 1);
  std::from_chars(scientific.data() + exponent_at, scientific.data() + scientific.size(), exponent);

  std::string digits;
  for (std::string::size_type i = 0; i < e_at; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  // The value is the digits times ten to `power`, with `count` digits.
  int count = static_cast<int>(digits.size());
  int power = exponent + 1 - count;
  int point = power + count;  // digits before the point; 0 or less means zeros after it

  // The texts are built by appending: GCC 12 at -O3 takes a short text put in front of another
  // for an overlapping copy (a false -Wrestrict).
  std::string body;
  if (power > kDigits || power < -kDigits || point > kDigits) {
    body = digits.substr(0, 1);
    if (count > 1) body.append(".").append(digits, 1);
    int shown = point - 1;
    body.append("D").append(shown < 0 ? "-" : "+");
    if (std::abs(shown) < 10) body += '0';
    body += std::to_string(std::abs(shown));
  } else if (point <= 0) {
    body = ".";
    body.append(static_cast<std::size_t>(-point), '0').append(digits);
  } else if (power >= 0) {
    body = digits + std::string(power, '0');
  } else {
    body = digits.substr(0, point) + "." + digits.substr(point);
  }
  return framed(negative, body);
}

}  // namespace tk
