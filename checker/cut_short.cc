// The start of a deck file cut short, told from every other file that lacks a deck's end.

#include "checker/cut_short.h"

#include <array>
#include <vector>

#include "common/console/console.h"
#include "common/deck/catalogue.h"
#include "common/deck/deck_file.h"
#include "common/deck/deletion_log.h"
#include "common/error.h"
#include "common/platform/files.h"

namespace tk::checker {

namespace {

// Far more than a whole deck file of a long name; a file that is larger is no deck cut short.
constexpr std::size_t kMostBytes = 64 * 1024;

// Where a deck file's lines stand, in the order they come.
enum class Place { kFirst, kHeader, kRule, kCards, kMagic, kBlank, kFileName, kNumber };

// `line` is `expected`, or with `whole` false the start of it.
bool fits(std::string_view line, std::string_view expected, bool whole) {
  return whole ? line == expected : expected.starts_with(line);
}

// A line that begins with `label`: with `whole` false, also the start of `label` alone.
bool fits_label(std::string_view line, std::string_view label, bool whole) {
  if (line.size() < label.size()) return !whole && label.starts_with(line);
  return line.starts_with(label) && (!whole || line.size() > label.size());
}

// A label of the deck file as its writer pads it to its zone, before the value.
std::string zoned(std::string_view label) {
  return std::string(label).append(
      static_cast<std::size_t>(zone_padding_length(static_cast<int>(label.size()))), ' ');
}

struct Reader {
  Place place = Place::kFirst;
  int last_card = 0;
  std::array<bool, 1000> position_used{};

  // The card line `line` after the cards so far (with `whole` false, its start); the card it
  // is, or 0.
  int card_of(std::string_view line, bool whole) const {
    for (std::size_t i = 0; i < line.size() && i < 3; ++i) {
      if (line[i] < '0' || line[i] > '9') return 0;
    }
    if (line.size() < 3) return whole ? 0 : last_card + 1;
    int position = card_line_position(line);
    if (position < 201 || position > 362 || position_used[static_cast<std::size_t>(position)]) {
      return 0;
    }
    if (line.size() == 3) return whole ? 0 : last_card + 1;
    if (line[3] != ' ') return 0;
    std::string_view description = line.substr(4);
    const auto& descriptions = catalogue();
    for (int card = last_card + 1; card <= kCardCount; ++card) {
      if (fits(description, descriptions[static_cast<std::size_t>(card - 1)], whole)) return card;
    }
    return 0;
  }

  // True when `line` can stand next (with `whole` false, its start can); a whole line moves on.
  bool take(std::string_view line, bool whole) {
    switch (place) {
      case Place::kFirst:
        return fits(line, "", whole) && moved_to(Place::kHeader, whole);
      case Place::kHeader:
        return fits(line, kDeckHeader, whole) && moved_to(Place::kRule, whole);
      case Place::kRule:
        return fits(line, deck_file_line(kRuleLine, "", 1, {}, catalogue()), whole) &&
               moved_to(Place::kCards, whole);
      case Place::kCards: {
        if (line.empty()) return moved_to(whole ? Place::kMagic : Place::kCards, whole);
        int card = card_of(line, whole);
        if (card == 0) return false;
        if (whole) {
          last_card = card;
          position_used[static_cast<std::size_t>(card_line_position(line))] = true;
        }
        return true;
      }
      case Place::kMagic:
        return fits(line, kMagicText, whole) && moved_to(Place::kBlank, whole);
      case Place::kBlank:
        return fits(line, "", whole) && moved_to(Place::kFileName, whole);
      case Place::kFileName:
        return fits_label(line, zoned(kFileNameLabel), whole) && moved_to(Place::kNumber, whole);
      case Place::kNumber:
        // A whole Number line ends the deck file: it is not cut short.
        return !whole && fits_label(line, zoned(kNumberLabel), whole);
    }
    return false;
  }

  bool moved_to(Place next, bool whole) {
    if (whole) place = next;
    return true;
  }
};

}  // namespace

std::optional<int> whole_lines_before_cut(std::string_view bytes) {
  Reader reader;
  int lines = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) break;
    std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos || !reader.take(line, true)) {
      return std::nullopt;
    }
    ++lines;
    bytes.remove_prefix(end + 2);
  }
  // A carriage return is written only after a whole line.
  bool whole = !bytes.empty() && bytes.back() == '\r';
  if (whole) bytes.remove_suffix(1);
  if (bytes.find_first_of("\r\n") != std::string_view::npos || !reader.take(bytes, whole)) {
    return std::nullopt;
  }
  return lines;
}

std::optional<std::string> cut_short_reason(const std::string& path) {
  std::string bytes(kMostBytes + 1, '\0');
  try {
    platform::File file =
        platform::open_file(path, platform::OpenFor::kReading, platform::FileKinds::kRegularOnly);
    bytes.resize(platform::read_fully(file, bytes.data(), bytes.size()));
  } catch (const Error&) {
    return std::nullopt;
  }
  if (bytes.size() > kMostBytes) return std::nullopt;
  std::optional<int> lines = whole_lines_before_cut(bytes);
  if (!lines) return std::nullopt;
  std::string where =
      *lines == 0 ? "before its first line end" : "after line " + std::to_string(*lines);
  return "it is the start of a deck file, cut short " + where +
         " (a copy stopped part way leaves this, such as tkdkdel's when its window is closed):"
         " copy " +
         std::string(kBackupFile) + " back over it, then remove again the cards that " +
         std::string(kDeletionLog) + " lists";
}

}  // namespace tk::checker
