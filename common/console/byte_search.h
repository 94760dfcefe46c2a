// The vector-wide searches under the text file reader: the bytes that end or cut a line, and the
// one pass that finds a text together with the bytes that stop the deck file test.
#ifndef TK_COMMON_CONSOLE_BYTE_SEARCH_H_
#define TK_COMMON_CONSOLE_BYTE_SEARCH_H_

#include <string_view>
#include <vector>

namespace tk {

/// The bytes that end a line: CR LF, a CR alone or an LF alone.
inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;
/// The byte that ends the text of a file: nothing after it is read.
inline constexpr char kCtrlZ = 26;

/// How a search runs: with 32-byte AVX2 vectors, with 16-byte SSE2 vectors, or eight bytes at a
/// time in plain code; each gives the same answers.
enum class SearchPath { kPortable, kSse2, kAvx2 };

/// The fastest path this processor runs; the searches use it unless told otherwise.
SearchPath best_search_path();

/// Every path this processor runs, the portable one first (for the tests, which try them all).
std::vector<SearchPath> available_search_paths();

/// The first NUL, LF, CR or Ctrl-Z in [begin, end), or end.
const char* find_line_byte(const char* begin, const char* end);
/// As find_line_byte, on the path given.
const char* find_line_byte(const char* begin, const char* end, SearchPath path);

/// The first place in [begin, end) that holds a NUL or a Ctrl-Z, or where `text` stands whole;
/// end when there is none. `text` holds no NUL or Ctrl-Z; an empty one stands at `begin`.
const char* find_text_or_stop(const char* begin, const char* end, std::string_view text);
/// As find_text_or_stop, on the path given.
const char* find_text_or_stop(const char* begin, const char* end, std::string_view text,
                              SearchPath path);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_BYTE_SEARCH_H_
