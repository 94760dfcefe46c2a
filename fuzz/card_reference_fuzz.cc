// Turns arbitrary answers into search keys and checks that every key is one the deck file can
// hold, that the only exception is Overflow, and that the numeric value and the rounding keep
// their rules.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/console/answer.h"
#include "common/deck/card_reference.h"
#include "common/error.h"
#include "fuzz/fuzz_support.h"

namespace {

using tk::CardReference;
using tk::EntryError;
using tk::fuzz::check;

// The outcome of a normalisation, Overflow included, so that two can be compared.
struct Outcome {
  bool overflow = false;
  CardReference reference;
};

Outcome normalise(std::string_view answer, std::string_view input) {
  Outcome outcome;
  try {
    outcome.reference = tk::normalise_card_reference(answer);
  } catch (const tk::Error& e) {
    check(e.code() == tk::kOverflow, "normalisation raises an error other than Overflow", input);
    outcome.overflow = true;
  }
  return outcome;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A key is a position number 201..362 in three digits, or A, 1..162 without leading zeros, H.
bool is_valid_key(const std::string& key) {
  auto digits_value = [](std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 3 || digits.front() == '0') return false;
    value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  int value = 0;
  if (key.size() == 3 && digits_value(key, value)) return value >= 201 && value <= 362;
  if (key.size() >= 3 && key.front() == 'A' && key.back() == 'H') {
    return digits_value(std::string_view(key).substr(1, key.size() - 2), value) && value >= 1 &&
           value <= 162;
  }
  return false;
}

void check_reference(std::string_view answer) {
  Outcome outcome = normalise(answer, answer);
  std::string_view trimmed = tk::trim_blanks(answer);
  const CardReference& reference = outcome.reference;
  if (trimmed.empty() || trimmed.size() > 5) {
    check(
        !outcome.overflow && reference.error == EntryError::kBadInput && reference.shown == trimmed,
        "an answer of no or more than five characters is not an input error", answer);
  }
  if (outcome.overflow) return;
  if (reference.error == EntryError::kNone) {
    check(is_valid_key(reference.key), "a search key is neither 201..362 nor A1H..A162H", answer);
    Outcome again = normalise(reference.key, answer);
    check(!again.overflow && again.reference.error == EntryError::kNone &&
              again.reference.key == reference.key,
          "a search key does not give itself", answer);
  } else {
    check(reference.key.empty(), "an entry error carries a key", answer);
    check(upper(reference.shown) == upper(trimmed), "the entry shown is not the trimmed answer",
          answer);
  }
  // Letter case never matters, except in what an error screen shows.
  Outcome upper_outcome = normalise(upper(answer), answer);
  check(!upper_outcome.overflow && upper_outcome.reference.error == reference.error &&
            upper_outcome.reference.key == reference.key &&
            upper(upper_outcome.reference.shown) == upper(reference.shown),
        "upper-casing the answer changes its key or error", answer);
}

void check_numeric_value(std::string_view text) {
  double value = tk::numeric_value(text);
  check(!std::isnan(value), "a numeric value is not a number", text);
  // Reading stops at a character that cannot continue the number, and blanks in front count
  // for nothing.
  check(tk::numeric_value(std::string(text) + "Z") == value,
        "a character after the number changes its value", text);
  check(tk::numeric_value(" \t" + std::string(text)) == value, "blanks in front change the value",
        text);
  // A whole answer that is a number has the same value read either way.
  tk::NumberAnswer answer = tk::parse_number_answer(text);
  if (answer.status == tk::NumberStatus::kOk) {
    bool exact = std::fabs(answer.value) <= 9007199254740992.0;  // 2^53
    check(exact ? value == answer.value
                : std::fabs(value - answer.value) <= std::fabs(answer.value) * 1e-15,
          "numeric_value and the number answer disagree", text);
  } else if (answer.status == tk::NumberStatus::kOverflow) {
    check(std::isinf(value), "a number answer's Overflow has a finite numeric value", text);
  }
}

void check_rounding(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return;
  double value;
  std::memcpy(&value, data, sizeof value);
  std::fesetround(FE_TONEAREST);
  double nearest = std::nearbyint(value);  // halves go to the even neighbour
  bool fits = std::isfinite(value) && nearest >= -32768 && nearest <= 32767;
  try {
    std::int16_t rounded = tk::round_to_int16(value);
    check(fits, "a value outside the 16-bit range is rounded", tk::fuzz::as_text(data, 8));
    check(rounded == nearest, "rounding does not give the nearest, halves to even",
          tk::fuzz::as_text(data, 8));
  } catch (const tk::Error& e) {
    check(e.code() == tk::kOverflow && !fits, "rounding raises for a value that fits",
          tk::fuzz::as_text(data, 8));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tk::fuzz::as_text(data, size);
  check_reference(text);
  check_numeric_value(text);
  check_rounding(data, size);
  return 0;
}
