// Takes arbitrary typed lines apart as one text item and checks what the rules allow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/answer.h"
#include "fuzz/fuzz_support.h"

namespace {

using tk::fuzz::check;

bool is_gap(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::string_view without_leading_gaps(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_gap(line[i])) ++i;
  return line.substr(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line = tk::fuzz::as_text(data, size);
  std::optional<std::string> item = tk::parse_text_answer(line);
  std::string_view start = without_leading_gaps(line);
  bool quoted = !start.empty() && start.front() == '"';

  // Gaps before the item never change anything.
  check(tk::parse_text_answer(" \t\n" + std::string(line)) == item,
        "leading blanks, tabs and line feeds change the result", line);

  if (start.find(',') == std::string_view::npos && start.find('"') == std::string_view::npos) {
    // Without a comma or a quote there is nothing to refuse: the item is the line less its
    // leading gaps and its trailing blanks.
    std::string expected(start);
    expected.erase(expected.find_last_not_of(' ') + 1);
    check(item.has_value(), "a line without comma or quote is refused", line);
    check(*item == expected, "a plain line does not give itself, trimmed", line);
  }
  if (!quoted) {
    check(!tk::parse_text_answer(std::string(line) + ",").has_value(),
          "an unquoted item followed by a comma is accepted", line);
  }
  if (!item) return 0;

  check(line.find(*item) != std::string_view::npos, "the item is not a part of the line", line);
  if (quoted) {
    check(item->find('"') == std::string::npos, "a quoted item holds a double quote", line);
  } else {
    check(item->find(',') == std::string::npos, "an unquoted item holds a comma", line);
    check(item->empty() || !is_gap(item->front()), "an unquoted item starts with a gap", line);
    check(item->empty() || item->back() != ' ', "an unquoted item ends with a blank", line);
  }
  if (item->find('"') == std::string::npos) {
    // Any item without a double quote can be typed back between quotes, gaps around.
    check(tk::parse_text_answer(" \t\"" + *item + "\" \n") == item,
          "the item typed back between quotes gives another result", line);
  }
  return 0;
}
