// Takes arbitrary typed lines apart as one number and checks the result against the rules, a
// plain conversion of the same digits and the number's own printed text.
#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/console/answer.h"
#include "common/console/number_text.h"
#include "common/deck/shuffle.h"
#include "fuzz/fuzz_support.h"

namespace {

using tk::NumberAnswer;
using tk::NumberStatus;
using tk::fuzz::check;

bool is_ignored(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The part of a seed number that the shuffle uses: bits 63..48 of the double XOR bits 47..32.
unsigned deck_of(double seed) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(seed);
  return static_cast<unsigned>(((bits >> 48) ^ (bits >> 32)) & 0xffff);
}

bool same(const NumberAnswer& a, const NumberAnswer& b) {
  return a.status == b.status && (a.status != NumberStatus::kOk || a.value == b.value);
}

// The line without the characters a decimal number ignores.
std::string compact(std::string_view line) {
  std::string out;
  for (char c : line)
    if (!is_ignored(c)) out += c;
  return out;
}

// Checks a decimal answer against strtod over the same characters, with D read as E and a
// final type mark left off; strtod runs in the "C" locale, which the fuzzer never changes.
void check_against_strtod(std::string_view line, const NumberAnswer& answer) {
  std::string text = compact(line);
  if (!text.empty() &&
      (text.back() == '!' || text.back() == '#' || text.back() == '%' || text.back() == '&')) {
    text.pop_back();
  }
  if (text.empty()) return;
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  // strtod also reads hexadecimal, "inf" and "nan", which are no decimal numbers.
  for (char c : text)
    if (!(is_digit(c) || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e')) return;
  errno = 0;
  char* end = nullptr;
  double expected = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return;  // the form check refused it, as it should
  if (errno == ERANGE && std::isinf(expected)) {
    check(answer.status == NumberStatus::kOverflow, "a number beyond a double is no Overflow",
          line);
  } else if (errno == ERANGE) {
    // Too small for a double: it reads as 0, or as strtod's nearest tiny value.
    check(answer.status == NumberStatus::kOk && (answer.value == 0 || answer.value == expected),
          "a tiny number is not 0", line);
  } else {
    check(answer.status == NumberStatus::kOk, "a decimal number strtod reads is refused", line);
    check(answer.value == (expected == 0 ? 0.0 : expected),
          "the value is not the double nearest to the typed decimal", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line = tk::fuzz::as_text(data, size);
  NumberAnswer answer = tk::parse_number_answer(line);
  std::string text = compact(line);
  bool based = !text.empty() && text.front() == '&';

  if (answer.status == NumberStatus::kOk) {
    check(std::isfinite(answer.value), "an accepted number is not finite", line);
    check(!std::signbit(answer.value) || answer.value != 0, "an accepted zero has a sign", line);
  } else {
    check(answer.value == 0, "a refused answer carries a value", line);
  }
  if (text.empty()) {
    check(answer.status == NumberStatus::kOk && answer.value == 0, "an empty answer is not 0",
          line);
  }
  if (based) {
    check(answer.status != NumberStatus::kOk || answer.value >= 0,
          "a literal in another base is negative", line);
  } else {
    // In a decimal number blanks, tabs, line feeds and carriage returns stand anywhere.
    check(same(tk::parse_number_answer(text), answer), "removing blanks changes the number", line);
    if (!text.empty() && (is_digit(text.front()) || text.front() == '.')) {
      NumberAnswer negated = tk::parse_number_answer("-" + std::string(line));
      check(negated.status == answer.status &&
                (answer.status != NumberStatus::kOk || negated.value == -answer.value),
            "a minus sign in front does not negate the number", line);
    }
    check_against_strtod(line, answer);
  }

  if (answer.status == NumberStatus::kOk) {
    // The printed form of the number, typed back, is the number to within half a unit of its
    // 16th digit (exactly, for a whole number below 10^16). Sixteen digits do not always tell
    // two neighbouring doubles apart, so the text of the number read back may differ in its
    // last digit; only a value whose 16-digit rounding lies beyond the largest double comes
    // back as Overflow.
    std::string shown = tk::number_text(answer.value);
    NumberAnswer again = tk::parse_number_answer(shown);
    if (again.status == NumberStatus::kOverflow) {
      check(std::fabs(answer.value) > 1.797693134862315e308, "the number's own text gives Overflow",
            line);
    } else {
      check(again.status == NumberStatus::kOk, "the number's own text is refused", line);
      check(std::fabs(again.value - answer.value) <= std::fabs(answer.value) * 1e-15,
            "the number's own text is far from it", line);
      // The deck file records its seed in this text: the seed that a number gives, written
      // and typed again, shuffles the same deck.
      if (tk::is_seed(answer.value)) {
        double seed = tk::recorded_seed(answer.value);
        NumberAnswer recorded = tk::parse_number_answer(tk::number_text(seed));
        check(recorded.status == NumberStatus::kOk && deck_of(recorded.value) == deck_of(seed),
              "the seed's own text shuffles another deck", line);
        check(tk::recorded_seed(again.value) == seed, "the number's own text gives another seed",
              line);
      }
      if (answer.value == std::trunc(answer.value) && std::fabs(answer.value) < 1e16) {
        check(again.value == answer.value, "a whole number's own text reads as another", line);
      }
    }
  }
  return 0;
}
