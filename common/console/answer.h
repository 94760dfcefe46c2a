#ifndef TK_COMMON_CONSOLE_ANSWER_H_
#define TK_COMMON_CONSOLE_ANSWER_H_

// How a typed answer is taken apart: as exactly one text item, or as exactly one number with the
// &H and &O literals, type marks and D or E exponents, and the overflow that asks again.

#include <optional>
#include <string>
#include <string_view>

namespace tk {

/// How taking a typed line apart as one number ended.
enum class NumberStatus {
  kOk,        // the value is the answer
  kRedo,      // "Redo from start"
  kOverflow,  // "Overflow", then "Redo from start"
};

/// The result of parse_number_answer.
struct NumberAnswer {
  /// How the parse ended.
  NumberStatus status = NumberStatus::kRedo;
  /// The number read, when status is kOk.
  double value = 0;
};

/// Takes a typed line apart as exactly one text item; nothing when "Redo from start".
std::optional<std::string> parse_text_answer(std::string_view line);

/// Takes a typed line apart as exactly one number (blanks ignored, &H/&O, type marks, D/E).
NumberAnswer parse_number_answer(std::string_view line);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_ANSWER_H_
