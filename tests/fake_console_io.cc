// The fake keyboard's answers, one a line, as plain mode reads them.

#include "tests/fake_console_io.h"

namespace tk::testing {

FakeConsoleIo::FakeConsoleIo(std::string_view input) : input_(input) {}

AnswerStatus FakeConsoleIo::read_answer(int column, std::string& answer) {
  answer.clear();
  // The column is noted before any return, so breaks and the end of input leave an entry too.
  answer_columns_.push_back(column);
  // A break is given once and takes no input: the next read goes on with the line that was
  // waiting.
  if (break_next_) {
    break_next_ = false;
    answer = typed_before_break_;
    return AnswerStatus::kBreak;
  }
  if (position_ >= input_.size()) return AnswerStatus::kEndOfInput;
  std::size_t end = input_.find('\n', position_);
  std::size_t stop = end == std::string::npos ? input_.size() : end;
  std::string line = input_.substr(position_, stop - position_);
  position_ = end == std::string::npos ? input_.size() : end + 1;
  // Only a carriage return before a line feed is dropped; one that ends the input stays.
  if (!line.empty() && line.back() == '\r' && end != std::string::npos) line.pop_back();
  if (line.size() > 255) line.resize(255);
  answer = line;
  return AnswerStatus::kAnswer;
}

}  // namespace tk::testing
