// The searches under the line readers on every path the processor runs (plain, SSE2, AVX2), from
// every start in the first vectors, held against the byte-by-byte model of fuzz/line_model.h.

#include "common/console/byte_search.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/line_model.h"

namespace tk {
namespace {

const char* path_name(SearchPath path) {
  switch (path) {
    case SearchPath::kPortable:
      return "portable";
    case SearchPath::kSse2:
      return "SSE2";
    case SearchPath::kAvx2:
      return "AVX2";
  }
  return "?";
}

// Checks both searches on every path and from every start in the first 130 bytes (so that each
// vector loop and the tails after it meet every place of `bytes`) against the byte-by-byte model.
void expect_model_answers(std::string_view bytes, std::string_view text, const char* what) {
  for (SearchPath path : available_search_paths()) {
    for (std::size_t start = 0; start <= std::min<std::size_t>(bytes.size(), 130); ++start) {
      const char* begin = bytes.data() + start;
      const char* end = bytes.data() + bytes.size();
      std::string_view rest = bytes.substr(start);
      ASSERT_EQ(find_text_or_stop(begin, end, text, path) - begin,
                static_cast<std::ptrdiff_t>(fuzz::model_text_or_stop(rest, text)))
          << what << ", " << path_name(path) << " path, from " << start;
      ASSERT_EQ(find_line_byte(begin, end, path) - begin,
                static_cast<std::ptrdiff_t>(fuzz::model_line_byte(rest)))
          << what << ", " << path_name(path) << " path, from " << start;
    }
  }
}

TEST(ByteSearchTest, EveryPathStopsWhereTheByteByByteModelStops) {
  const std::string magic = "CoTkDeCk";
  const std::string text_of(200, 't');
  auto at = [](std::size_t place, std::string_view piece) {
    std::string bytes(300, 'x');
    bytes.replace(place, piece.size(), piece);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"nothing to find", std::string(300, 'x'), magic},
      {"empty bytes", "", magic},
      {"the text first", magic + std::string(200, 'x'), magic},
      {"the text in the last 64-byte stretch", at(230, magic), magic},
      {"the text ending the bytes", at(292, magic), magic},
      {"the text cut by the end", at(295, magic), magic},
      {"the text across a 128-byte edge", at(124, magic), magic},
      {"first and last byte without the middle", at(100, "CxxxxxxkCoTkDeCk"), magic},
      {"a NUL before the text", at(100, std::string("\0CoTkDeCk", 9)), magic},
      {"a Ctrl-Z after the text", at(100, "CoTkDeCk\x1a"), magic},
      {"a Ctrl-Z inside a near miss",
       at(100,
          "CoTk\x1a"
          "eCk"),
       magic},
      {"line ends before anything",
       at(150,
          "\r\n\r\n"
          "CoTkDeCk"),
       magic},
      {"an LF alone", at(64, "\n"), magic},
      {"a CR alone at the end", at(299, "\r"), magic},
      {"tabs and high bytes are no line bytes", at(10, "\t\x9a\xff\x1b\x19\x01"), magic},
      {"bytes that share the stop bytes' low four bits", at(70, "\x10\x20\x3a\x4a\x8a\x80"), magic},
      {"a one-byte text", at(77, "q"), "q"},
      {"a text longer than a vector round", at(50, text_of), text_of},
      // Texts whose first byte cannot stand in one table beside NUL and Ctrl-Z.
      {"a first byte with the low bits of NUL", at(90, "Pq"), "Pq"},
      {"a NUL well before such a text", at(10, std::string(1, '\0')) + "Pq", "Pq"},
      {"a first byte with the low bits of Ctrl-Z", at(90, "Jz"), "Jz"},
      {"a Ctrl-Z well before such a text", at(10, "\x1a") + "Jz", "Jz"},
      {"a first byte with the high bit set", at(90, "\xc3\xa9t"), "\xc3\xa9t"},
      {"an empty text stands at the start", at(5, "\x1a"), ""},
  };
  for (const Case& c : cases) expect_model_answers(c.bytes, c.text, c.what);
}

TEST(ByteSearchTest, EveryPathAgreesWithTheModelOnMixedBytes) {
  // Pieces that put near misses, stop bytes and line ends at every distance from each other.
  const std::vector<std::string> pieces = {"CoTkDeCk",
                                           "CoTk",
                                           "DeCk",
                                           "C",
                                           "k",
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           std::string(1, '\0'),
                                           "\x1a",
                                           "\t",
                                           "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                           std::string(70, 'y')};
  std::uint32_t state = 2024;
  auto next_random = [&state](std::uint32_t bound) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    while (bytes.size() < 260) {
      std::uint32_t pick = next_random(static_cast<std::uint32_t>(pieces.size()));
      // The stop bytes would end most searches at once, so they come seldom.
      if ((pieces[pick] == "\x1a" || pieces[pick][0] == '\0') && next_random(8) != 0) continue;
      bytes += pieces[pick];
    }
    expect_model_answers(bytes, "CoTkDeCk", ("round " + std::to_string(round)).c_str());
  }
}

}  // namespace
}  // namespace tk
