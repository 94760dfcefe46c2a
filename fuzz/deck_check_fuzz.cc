// Gives tkdkcheck's deck file check arbitrary files, and generated decks with played cards that
// a mix of mail damages chosen by the input has changed, and checks what it finds: a damaged
// deck keeps its played cards, passes exactly when only its line ends changed, and is always
// repaired to the exact bytes; any file that the check calls repairable gives a clean deck that
// passes with the same cards played.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/deck_check.h"
#include "fuzz/fuzz_support.h"

namespace {

using tk::checker::DeckReport;
using tk::checker::Verdict;
using tk::fuzz::check;

// Byte 0 chooses the mode; a damaged deck reads its choices from the bytes after it.
constexpr std::uint8_t kRawMode = 0;
constexpr std::size_t kRemovedBytes = (tk::kCardCount + 7) / 8;

constexpr std::array<double, 5> kSeeds = {1, -2.5, 12345.678, 0.1, 32768};
constexpr std::array<std::string_view, 5> kNames = {"GAME1.DEK", "my deck.dek", "x", "  x",
                                                    "\"q\""};

enum LineEnds : std::uint8_t { kCrLf, kLf, kCr, kMixed, kCrCrLf, kDoubled, kLineEndsCount };

// The damages besides the line ends, one bit each.
constexpr std::uint8_t kQuoted = 1;
constexpr std::uint8_t kStripped = 2;
constexpr std::uint8_t kHeadersBefore = 4;
constexpr std::uint8_t kTextAfter = 8;
constexpr std::uint8_t kExtraLineEnd = 16;
constexpr std::uint8_t kNoLastLineEnd = 32;

std::string stripped(const std::string& line) {
  std::size_t end = line.find_last_not_of(' ');
  return end == std::string::npos ? std::string{} : line.substr(0, end + 1);
}

// The lines of `lines` joined with the line ends of `style`; `mix` chooses each mixed one.
std::string joined(const std::vector<std::string>& lines, LineEnds style, std::uint8_t mix) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    switch (style) {
      case kLf:
        bytes += "\n";
        break;
      case kCr:
        bytes += "\r";
        break;
      case kMixed:
        if ((mix >> (i % 8)) & 1) {
          // A lone CR and then an empty line's LF would be one CR LF: the empty line gone.
          bytes += lines[i].empty() && !bytes.empty() && bytes.back() == '\r' ? "\r\n" : "\n";
        } else {
          bytes += i % 3 == 0 ? "\r" : "\r\n";
        }
        break;
      case kCrCrLf:
        bytes += "\r\r\n";
        break;
      case kDoubled:
        bytes += "\r\n\r\n";
        break;
      default:
        bytes += "\r\n";
        break;
    }
  }
  return bytes;
}

DeckReport checked(tk::fuzz::MemoryFile& file, std::string_view bytes) {
  file.set(bytes);
  return tk::checker::check_deck_file(file.name());
}

// Whatever the check calls repairable, repaired, passes with the same cards played.
void check_repair(tk::fuzz::MemoryFile& file, const DeckReport& report, std::string_view input) {
  if (!tk::checker::repairable(report)) return;
  std::string clean = tk::checker::clean_deck_bytes(report);
  DeckReport again = checked(file, clean);
  check(again.verdict == Verdict::kPasses && again.differences.empty() && again.notes.empty(),
        "a repaired deck does not pass cleanly", input);
  check(again.played == report.played, "a repair changes the cards played", input);
  check(tk::checker::clean_deck_bytes(again) == clean, "a repaired deck repairs to other bytes",
        input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tk::fuzz::MemoryFile file;
  std::string_view input = tk::fuzz::as_text(data, size);
  if (size < 1) return 0;

  if (data[0] == kRawMode || size < 5 + kRemovedBytes) {
    DeckReport report = checked(file, input.substr(1));
    check(report.verdict != Verdict::kPasses || report.differences.empty(),
          "a deck file with differences passes", input);
    check_repair(file, report, input);
    return 0;
  }

  double seed = kSeeds[data[1] % kSeeds.size()];
  std::string name(kNames[data[1] / kSeeds.size() % kNames.size()]);
  auto style = static_cast<LineEnds>(data[2] % kLineEndsCount);
  std::uint8_t damages = data[3];
  std::uint8_t mix = data[4];
  std::array<bool, tk::kCardCount> removed{};
  for (int card = 0; card < tk::kCardCount; ++card) {
    removed[card] = (data[5 + card / 8] >> (card % 8)) & 1;
  }

  tk::checker::ExpectedDeck deck = tk::checker::expected_deck(seed, name);
  std::vector<std::string> lines;
  std::string clean;
  for (std::size_t i = 0; i < deck.lines.size(); ++i) {
    bool card_line = i >= 3 && i < 3 + tk::kCardCount;
    if (card_line && removed[i - 3]) continue;
    lines.push_back(deck.lines[i]);
    clean += deck.lines[i] + "\r\n";
  }
  std::vector<int> played;
  for (int card = 1; card <= tk::kCardCount; ++card) {
    if (removed[card - 1]) played.push_back(card);
  }
  std::sort(played.begin(), played.end(),
            [&](int a, int b) { return deck.positions[a - 1] < deck.positions[b - 1]; });

  for (std::string& line : lines) {
    if (damages & kQuoted) line = (line.empty() && (mix & 1) ? ">" : "> ") + line;
    if (damages & kStripped) line = stripped(line);
  }
  std::string bytes = joined(lines, style, mix);
  if (damages & kHeadersBefore) bytes = "From: one@example.org\r\nSubject: deck\r\n\r\n" + bytes;
  if (damages & kTextAfter) bytes += "-- \r\nsee you\r\n";
  if ((damages & kExtraLineEnd) && !(damages & kTextAfter)) {
    // After a lone CR an LF would only make it CR LF.
    bytes += bytes.back() == '\r' ? "\r" : "\n";
  } else if ((damages & kNoLastLineEnd) && !(damages & kTextAfter) && style != kDoubled &&
             style != kCrCrLf) {
    bytes.erase(bytes.find_last_not_of("\r\n") + 1);
  }

  DeckReport report = checked(file, bytes);
  check(report.verdict != Verdict::kCannotCheck, "a damaged deck cannot be checked", input);
  check(report.played == played, "a damaged deck loses or gains played cards", input);
  bool line_ends_only = (style == kCrLf || style == kLf || style == kCr || style == kMixed) &&
                        (damages & (kQuoted | kStripped | kHeadersBefore | kTextAfter)) == 0 &&
                        !(damages & kExtraLineEnd);
  check((report.verdict == Verdict::kPasses) == line_ends_only,
        "a deck passes with other damage than its line ends, or fails with only them", input);
  check(tk::checker::repairable(report), "mail damage alone is not repairable", input);
  check(tk::checker::clean_deck_bytes(report) == clean, "a repair gives other bytes", input);
  check_repair(file, report, input);
  return 0;
}
