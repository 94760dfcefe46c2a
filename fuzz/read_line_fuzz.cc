// Reads arbitrary bytes as a text file and checks every line against the reader's rules.
#include <cstdint>
#include <string>
#include <vector>

#include "common/console/text_file.h"
#include "common/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/line_model.h"

namespace {

using tk::fuzz::check;

// Searching by single char lets NUL be found like the others, since std::string keeps its length
// apart from its bytes.
bool holds_special_byte(const std::string& line) {
  for (char special : {'\r', '\n', '\x1a', '\0'})
    if (line.find(special) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so one file object serves every call in the process; set() gives it this input's bytes
  // before open() reads them.
  static tk::fuzz::MemoryFile file;
  std::string bytes = tk::fuzz::shaped_file(data, size);
  std::string_view input = tk::fuzz::as_text(data, size);
  file.set(bytes);
  std::vector<std::string> expected = tk::fuzz::model_lines(bytes);

  tk::TextFiles files;
  files.open(file.name(), tk::FileMode::kInput, 1);
  std::size_t count = 0;
  while (true) {
    bool at_end = files.at_end_of_file(1);
    // Asked twice in a row because a test for the end may not consume anything: both answers must
    // agree.
    check(files.at_end_of_file(1) == at_end, "asking for the end moves the position", input);
    if (at_end) break;
    // Must come before expected[count], which has no bounds check of its own.
    check(count < expected.size(), "more lines than the text holds", input);
    const std::string& want = expected[count];
    try {
      std::string line = files.read_line(1);
      check(want.size() <= tk::fuzz::kLongestLine, "a line over 32767 bytes is returned", input);
      check(!holds_special_byte(line), "a line holds CR, LF, NUL or Ctrl-Z", input);
      check(line == want, "a line differs from the reader's rules", input);
    } catch (const tk::Error& e) {
      // The one error allowed is for an overlong line: a modelled line of 32768 bytes must end
      // here, one of 32767 must be returned. Later lines are then not compared.
      check(e.code() == tk::kIllegalFunctionCall && want.size() > tk::fuzz::kLongestLine,
            "reading a line raises an error the rules do not give", input);
      return 0;
    }
    ++count;
  }
  // Catches an early end: with three modelled lines and an end after two, count is 2 and the check
  // fails.
  check(count == expected.size(), "the file ends before all its lines are read", input);
  try {
    files.read_line(1);
    check(false, "reading past the end gives a line", input);
  } catch (const tk::Error& e) {
    check(e.code() == tk::kInputPastEndOfFile, "reading past the end is not error 62", input);
  }
  files.close(1);
  return 0;
}
