// Gives arbitrary bytes to both searches under the line readers, on every path the processor
// runs and from every start near the beginning, and checks each answer against the byte-by-byte
// model; the bytes sit in a block of their own size, so a vector that reads past it is caught.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/byte_search.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/line_model.h"

namespace {

using tk::fuzz::check;

// The first byte picks the text: the deck file's magic text, texts whose first byte needs the
// slower road, or up to 15 bytes of the input itself, with NUL and Ctrl-Z taken out.
std::string text_for(const std::uint8_t*& data, std::size_t& size) {
  unsigned pick = data[0];
  ++data;
  --size;
  switch (pick % 8) {
    case 0:
    case 1:
      return "CoTkDeCk";
    case 2:
      return "Pq";
    case 3:
      return "J";
    case 4:
      return "\xc3\xa9";
  }
  std::size_t length = std::min<std::size_t>(pick / 16, size);
  std::string text(reinterpret_cast<const char*>(data), length);
  std::erase(text, '\0');
  std::erase(text, '\x1a');
  data += length;
  size -= length;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input = tk::fuzz::as_text(data, size);
  std::string text = text_for(data, size);
  std::vector<char> block(data, data + size);
  const char* end = block.data() + block.size();
  for (tk::SearchPath path : tk::available_search_paths()) {
    for (std::size_t start = 0; start <= std::min<std::size_t>(size, 130); ++start) {
      const char* begin = block.data() + start;
      std::string_view rest(begin, size - start);
      check(static_cast<std::size_t>(tk::find_text_or_stop(begin, end, text, path) - begin) ==
                tk::fuzz::model_text_or_stop(rest, text),
            "the text search stops elsewhere than the model", input);
      check(static_cast<std::size_t>(tk::find_line_byte(begin, end, path) - begin) ==
                tk::fuzz::model_line_byte(rest),
            "the line byte search stops elsewhere than the model", input);
    }
  }
  return 0;
}
