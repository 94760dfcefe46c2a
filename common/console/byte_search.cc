// The searches are written three times, for AVX2, for SSE2 and in plain code, because a file
// named by mistake as the deck file can be a 200 MB video that must be turned down at the speed
// of grep; the tests and the fuzz targets run every path against the same expected answers.
#include "common/console/byte_search.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

namespace tk {

namespace {

bool is_line_byte(char byte) {
  return byte == '\0' || byte == kLineFeed || byte == kCarriageReturn || byte == kCtrlZ;
}

bool is_stop_byte(char byte) {
  return byte == '\0' || byte == kCtrlZ;
}

// ---- Plain code, eight bytes at a time ------------------------------------------------------

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Not zero when some byte of `word` is below `bound` (at most 128); on any byte order.
std::uint64_t bytes_below(std::uint64_t word, unsigned bound) {
  return (word - kOnes * bound) & ~word & kHighBits;
}

// Not zero when some byte of `word` is `byte`.
std::uint64_t bytes_equal(std::uint64_t word, char byte) {
  return bytes_below(word ^ (kOnes * static_cast<unsigned char>(byte)), 1);
}

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// All four line bytes are below 27, and in text only the line ends (and the odd tab) are, so a
// long run is passed over a word at a time; a flagged word is looked at byte by byte.
const char* line_byte_portable(const char* p, const char* end) {
  while (end - p >= 8) {
    if (bytes_below(load_word(p), 27) != 0) {
      for (const char* word_end = p + 8; p < word_end; ++p) {
        if (is_line_byte(*p)) return p;
      }
      continue;
    }
    p += 8;
  }
  for (; p < end; ++p) {
    if (is_line_byte(*p)) return p;
  }
  return end;
}

bool text_at(const char* place, std::string_view text) {
  return std::memcmp(place, text.data(), text.size()) == 0;
}

// Byte by byte, for the last places of a block, where the text may no longer fit.
const char* text_or_stop_bytes(const char* p, const char* end, std::string_view text) {
  for (; p < end; ++p) {
    if (is_stop_byte(*p)) return p;
    if (*p == text.front() && static_cast<std::size_t>(end - p) >= text.size() &&
        text_at(p, text)) {
      return p;
    }
  }
  return end;
}

const char* text_or_stop_portable(const char* p, const char* end, std::string_view text) {
  const std::size_t last_at = text.size() - 1;
  // A word is looked at byte by byte when it holds a stop byte or the text's first byte.
  while (static_cast<std::size_t>(end - p) >= 8 + last_at) {
    std::uint64_t word = load_word(p);
    if ((bytes_equal(word, '\0') | bytes_equal(word, kCtrlZ) | bytes_equal(word, text.front())) !=
        0) {
      for (const char* q = p; q < p + 8; ++q) {
        if (is_stop_byte(*q) || (*q == text.front() && text_at(q, text))) return q;
      }
    }
    p += 8;
  }
  return text_or_stop_bytes(p, end, text);
}

#if defined(__x86_64__)

// ---- SSE2, sixteen bytes at a time ----------------------------------------------------------

const char* line_byte_sse2(const char* p, const char* end) {
  const __m128i nul = _mm_setzero_si128();
  const __m128i line_feed = _mm_set1_epi8(kLineFeed);
  const __m128i carriage_return = _mm_set1_epi8(kCarriageReturn);
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  while (end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, nul), _mm_cmpeq_epi8(bytes, line_feed)),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, ctrl_z)));
    if (int mask = _mm_movemask_epi8(found))
      return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
  return line_byte_portable(p, end);
}

// The places among the 16 from `head` that hold a stop byte or may start the text: its first
// byte there and its last byte `last_at` bytes on, at `tail`.
__m128i text_or_stop_places(const char* head, const char* tail, __m128i first, __m128i last,
                            __m128i ctrl_z) {
  __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head));
  __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail));
  __m128i stops =
      _mm_or_si128(_mm_cmpeq_epi8(heads, _mm_setzero_si128()), _mm_cmpeq_epi8(heads, ctrl_z));
  return _mm_or_si128(stops,
                      _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last)));
}

// Looks at the flagged places from `p` in order: a stop byte is the answer, a candidate is one
// when the whole text stands there.
const char* first_flagged(const char* p, std::uint64_t mask, std::string_view text) {
  while (mask != 0) {
    const char* place = p + std::countr_zero(mask);
    if (*place != text.front() || text_at(place, text)) return place;
    mask &= mask - 1;
  }
  return nullptr;
}

const char* text_or_stop_sse2(const char* p, const char* end, std::string_view text) {
  const std::size_t last_at = text.size() - 1;
  const __m128i first = _mm_set1_epi8(text.front());
  const __m128i last = _mm_set1_epi8(text.back());
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  // 64 places at a time, while the text's last byte for each of them lies inside the block.
  while (static_cast<std::size_t>(end - p) >= 64 + last_at) {
    __m128i m0 = text_or_stop_places(p, p + last_at, first, last, ctrl_z);
    __m128i m1 = text_or_stop_places(p + 16, p + 16 + last_at, first, last, ctrl_z);
    __m128i m2 = text_or_stop_places(p + 32, p + 32 + last_at, first, last, ctrl_z);
    __m128i m3 = text_or_stop_places(p + 48, p + 48 + last_at, first, last, ctrl_z);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) != 0) {
      auto bits = [](__m128i m) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)));
      };
      std::uint64_t mask = bits(m0) | bits(m1) << 16 | bits(m2) << 32 | bits(m3) << 48;
      if (const char* place = first_flagged(p, mask, text)) return place;
    }
    p += 64;
  }
  return text_or_stop_portable(p, end, text);
}

// ---- AVX2, thirty-two bytes at a time -------------------------------------------------------

__attribute__((target("avx2"))) const char* line_byte_avx2(const char* p, const char* end) {
  const __m256i nul = _mm256_setzero_si256();
  const __m256i line_feed = _mm256_set1_epi8(kLineFeed);
  const __m256i carriage_return = _mm256_set1_epi8(kCarriageReturn);
  const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
  while (end - p >= 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i found = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, nul), _mm256_cmpeq_epi8(bytes, line_feed)),
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, carriage_return),
                        _mm256_cmpeq_epi8(bytes, ctrl_z)));
    if (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(found))) {
      return p + std::countr_zero(mask);
    }
    p += 32;
  }
  return line_byte_sse2(p, end);
}

__attribute__((target("avx2"))) __m256i text_or_stop_places_avx2(const char* head, const char* tail,
                                                                 __m256i first, __m256i last,
                                                                 __m256i ctrl_z) {
  __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(head));
  __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail));
  __m256i stops = _mm256_or_si256(_mm256_cmpeq_epi8(heads, _mm256_setzero_si256()),
                                  _mm256_cmpeq_epi8(heads, ctrl_z));
  return _mm256_or_si256(
      stops, _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last)));
}

// The first answer among the 64 places from `p`, or nullptr; kept out of the loop below, which
// then holds its constants in registers.
__attribute__((target("avx2"), noinline)) const char* text_or_stop_in_64_avx2(
    const char* p, std::string_view text) {
  const std::size_t last_at = text.size() - 1;
  const __m256i first = _mm256_set1_epi8(text.front());
  const __m256i last = _mm256_set1_epi8(text.back());
  const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
  __m256i m0 = text_or_stop_places_avx2(p, p + last_at, first, last, ctrl_z);
  __m256i m1 = text_or_stop_places_avx2(p + 32, p + 32 + last_at, first, last, ctrl_z);
  std::uint64_t mask =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(m0)) |
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(m1))) << 32;
  return first_flagged(p, mask, text);
}

// True when one table of sixteen, indexed by a byte's low four bits, can hold NUL, Ctrl-Z and
// the text's first byte each in a slot of its own, below 128.
bool fits_one_table(char head) {
  auto byte = static_cast<unsigned char>(head);
  return byte < 128 && (byte & 15) != 0 && (byte & 15) != (kCtrlZ & 15);
}

// The places among the 32 from `at` whose byte stands in its own slot of `table`.
__attribute__((target("avx2"))) __m256i seen_in(__m256i table, const char* at) {
  __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
}

// Most 64-byte stretches hold no NUL, no Ctrl-Z and not even the text's first byte, and one
// table look-up per byte (vpshufb, then a compare with the byte itself) finds all three; only a
// stretch with one of them is looked at closely, with the text's last byte as well.
__attribute__((target("avx2"))) const char* text_or_stop_avx2(const char* p, const char* end,
                                                              std::string_view text) {
  if (!fits_one_table(text.front())) return text_or_stop_sse2(p, end, text);
  const std::size_t last_at = text.size() - 1;
  // A byte whose slot holds another byte, or with its high bit set (vpshufb gives 0), misses.
  alignas(32) char slots[32];
  std::memset(slots, 0xff, sizeof slots);
  for (char byte : {'\0', kCtrlZ, text.front()}) {
    slots[byte & 15] = byte;
    slots[16 + (byte & 15)] = byte;
  }
  const __m256i table = _mm256_load_si256(reinterpret_cast<const __m256i*>(slots));
  // 128 bytes a round, looked at 64 at a time when something is seen in them.
  while (static_cast<std::size_t>(end - p) >= 128 + last_at) {
    __m256i seen = _mm256_or_si256(_mm256_or_si256(seen_in(table, p), seen_in(table, p + 32)),
                                   _mm256_or_si256(seen_in(table, p + 64), seen_in(table, p + 96)));
    if (!_mm256_testz_si256(seen, seen)) {
      if (const char* place = text_or_stop_in_64_avx2(p, text)) return place;
      if (const char* place = text_or_stop_in_64_avx2(p + 64, text)) return place;
    }
    p += 128;
  }
  while (static_cast<std::size_t>(end - p) >= 64 + last_at) {
    __m256i seen = _mm256_or_si256(seen_in(table, p), seen_in(table, p + 32));
    if (!_mm256_testz_si256(seen, seen)) {
      if (const char* place = text_or_stop_in_64_avx2(p, text)) return place;
    }
    p += 64;
  }
  return text_or_stop_sse2(p, end, text);
}

// AVX2 needs the processor's instructions and the system's saving of the wide registers.
bool has_avx2() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
  unsigned xcr0_low, xcr0_high;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 6) != 6) return false;  // the SSE and AVX register states
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx & bit_AVX2) != 0;
}

#endif  // defined(__x86_64__)

}  // namespace

SearchPath best_search_path() {
#if defined(__x86_64__)
  // Asked once, at the first search, not at the start of every program: in a virtual machine
  // each question to the processor is a trip to the host.
  static const SearchPath best = has_avx2() ? SearchPath::kAvx2 : SearchPath::kSse2;
  return best;
#else
  return SearchPath::kPortable;
#endif
}

std::vector<SearchPath> available_search_paths() {
  std::vector<SearchPath> paths = {SearchPath::kPortable};
  if (best_search_path() != SearchPath::kPortable) paths.push_back(SearchPath::kSse2);
  if (best_search_path() == SearchPath::kAvx2) paths.push_back(SearchPath::kAvx2);
  return paths;
}

const char* find_line_byte(const char* begin, const char* end) {
  return find_line_byte(begin, end, best_search_path());
}

const char* find_line_byte(const char* begin, const char* end, SearchPath path) {
#if defined(__x86_64__)
  if (path == SearchPath::kAvx2) return line_byte_avx2(begin, end);
  if (path == SearchPath::kSse2) return line_byte_sse2(begin, end);
#endif
  (void)path;
  return line_byte_portable(begin, end);
}

const char* find_text_or_stop(const char* begin, const char* end, std::string_view text) {
  return find_text_or_stop(begin, end, text, best_search_path());
}

const char* find_text_or_stop(const char* begin, const char* end, std::string_view text,
                              SearchPath path) {
  if (text.empty()) return begin;
#if defined(__x86_64__)
  if (path == SearchPath::kAvx2) return text_or_stop_avx2(begin, end, text);
  if (path == SearchPath::kSse2) return text_or_stop_sse2(begin, end, text);
#endif
  (void)path;
  return text_or_stop_portable(begin, end, text);
}

}  // namespace tk
