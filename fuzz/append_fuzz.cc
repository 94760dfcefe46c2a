// Appends to arbitrary files as the deletion log and the card output file are appended to, and
// checks that only a Ctrl-Z among the last 128 bytes cuts the old content, and nothing else is
// lost or changed.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console/text_file.h"
#include "common/error.h"
#include "fuzz/fuzz_support.h"

namespace {

using tk::fuzz::check;

// The old content as appending keeps it: up to the first Ctrl-Z among its last 128 bytes, or
// whole.
std::string_view kept_by_append(std::string_view old) {
  std::size_t window = old.size() < 128 ? 0 : old.size() - 128;
  std::size_t mark = old.find('\x1a', window);
  return mark == std::string_view::npos ? old : old.substr(0, mark);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tk::fuzz::MemoryFile file;
  if (size < 2) return 0;
  std::string_view input = tk::fuzz::as_text(data, size);
  // The first two bytes say where the old content ends and the appended text begins.
  std::size_t split = (data[0] * 256u + data[1]) % (size - 1);
  std::string_view old = input.substr(2, split);
  std::string_view added = input.substr(2 + split);
  file.set(old);

  tk::TextFiles files;
  try {
    files.open(file.name(), tk::FileMode::kAppend, 1);
    files.write(1, added);
    files.close(1);
  } catch (const tk::Error&) {
    check(false, "appending raises an error", input);
  }
  check(file.get() == std::string(kept_by_append(old)) + std::string(added),
        "appending loses or changes more than the rules allow", input);
  return 0;
}
