// The check of one deck file: its Number and File Name lines found first, then each of its
// lines set against the generator's deck for them, and what stands where told as differences
// and notes.

#include "checker/deck_check.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>

#include "checker/cut_short.h"
#include "common/console/answer.h"
#include "common/console/number_text.h"
#include "common/console/shown_text.h"
#include "common/console/text_file.h"
#include "common/console/utf8.h"
#include "common/deck/card_reference.h"
#include "common/deck/catalogue.h"
#include "common/deck/shuffle.h"
#include "common/error.h"

namespace tk::checker {

namespace {

// The texts of lines that differ are kept up to this many bytes in all, so that a huge file
// that holds the magic text cannot fill the memory; findings past it go without their text.
constexpr std::size_t kTextBudget = 1 << 20;

// How many line ranges a finding lists before it says how many more there are.
constexpr std::size_t kListedRanges = 8;

// How much of the two texts a changed line shows from its first differing column.
constexpr std::size_t kExcerptLength = 20;

constexpr std::string_view kMailLines = "mail headers or a reply's own lines";

bool is_card_index(int index) {
  return index >= kFirstCardLine && index < kEmptyAfterCardsLine;
}

int card_at(int index) {
  return index - kFirstCardLine + 1;
}

int index_of_card(int card) {
  return kFirstCardLine + card - 1;
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// The card number that `text` holds at `at` ("A17H" gives 17), bounded by blanks, brackets or
// the line's ends; 0 when there is none.
int card_number_at(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != 'A') return 0;
  if (at > 0 && text[at - 1] != ' ' && text[at - 1] != ')' && text[at - 1] != '(') return 0;
  std::size_t digits = at + 1;
  int value = 0;
  while (digits < text.size() && digits - at <= 3 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == at + 1 || digits - at > 4 || digits >= text.size() || text[digits] != 'H') return 0;
  if (text[at + 1] == '0') return 0;
  std::size_t after = digits + 1;
  if (after < text.size() && text[after] != ' ') return 0;
  return value >= 1 && value <= kCardCount ? value : 0;
}

// The cards whose numbers `text` holds anywhere.
std::vector<int> card_numbers_in(std::string_view text) {
  std::vector<int> cards;
  for (std::size_t at = text.find('A'); at != std::string_view::npos; at = text.find('A', at + 1)) {
    if (int card = card_number_at(text, at)) cards.push_back(card);
  }
  return cards;
}

// The card number at the end of a card line, before its trailing blanks; 0 when none.
int card_number_at_end(std::string_view line) {
  std::string_view text = trim_end(line);
  std::size_t blank = text.rfind(' ');
  std::size_t at = blank == std::string_view::npos ? 0 : blank + 1;
  return card_number_at(text, at);
}

// The text after `label` on a Number or File Name line, quote marks off and blanks at both ends
// trimmed; nothing when the line is not one.
std::optional<std::string_view> labelled_value(std::string_view line, std::string_view label) {
  std::string_view text = trim_blanks(without_quote_marks(line));
  std::string_view bare = trim_end(label);
  if (text.substr(0, bare.size()) != bare) return std::nullopt;
  return trim_blanks(text.substr(bare.size()));
}

// The name of a File Name line; nothing when the line is not one or names nothing.
std::optional<std::string_view> file_name_of(std::string_view line) {
  std::optional<std::string_view> name = labelled_value(line, kFileNameLabel);
  if (!name || name->empty()) return std::nullopt;
  return name;
}

// What a file records about how it was made: its Number and File Name lines.
struct Identity {
  bool regular = true;
  bool deck_file = false;
  bool number_found = false;
  std::optional<double> seed;
  std::string number;
  std::string number_line;
  std::optional<std::string> name;
  std::string name_line;
};

// Reads `path` on `channel` up to its magic line, then up to the first Number and File Name
// lines after it. Raises the numbered error of a file that cannot be read.
Identity read_identity(TextFiles& files, int channel, const std::string& path,
                       std::uint64_t most_bytes = std::numeric_limits<std::uint64_t>::max()) {
  Identity identity;
  // A device or a fifo may never end; like the deck file test, only a regular file is read.
  if (!files.open_regular(path, channel, most_bytes)) {
    identity.regular = false;
    return identity;
  }
  // A file named by mistake can be huge: up to the magic line it is searched, not copied.
  if (!files.skip_past_line_holding(channel, kMagicText)) {
    files.close(channel);
    return identity;
  }
  identity.deck_file = true;
  while ((!identity.number_found || !identity.name) && !files.at_end_of_file(channel)) {
    std::string line = files.read_line(channel);
    if (!identity.name) {
      if (std::optional<std::string_view> name = file_name_of(line)) {
        identity.name = std::string(*name);
        identity.name_line = std::string(trim_blanks(without_quote_marks(line)));
        continue;
      }
    }
    if (identity.number_found) continue;
    std::optional<std::string_view> number = labelled_value(line, kNumberLabel);
    if (!number) continue;
    identity.number_found = true;
    identity.number_line = std::string(trim_blanks(without_quote_marks(line)));
    NumberAnswer value = parse_number_answer(*number);
    // Only a number that the generator takes as a seed makes a deck to compare with.
    if (value.status == NumberStatus::kOk && is_seed(value.value)) {
      identity.seed = value.value;
      identity.number = std::string(trim_blanks(number_text(value.value)));
    }
  }
  files.close(channel);
  return identity;
}

// What one line of the file is, as far as its own text tells.
enum class Kind : std::uint8_t {
  kEmpty,
  kExact,        // a line of the deck, quote marks aside
  kStripped,     // a line of the deck without its trailing blanks
  kMovedCard,    // a card's line whole but for its position number
  kChangedCard,  // a card line that ends in a card number, with other text
  kChangedOwn,   // the magic, File Name or Number line that the identity came from, changed
  kCardShape,    // three digits and a blank at the start, no card number at the end
  kOther,
};

// Where the line stands once the whole file is known.
enum class Role : std::uint8_t {
  kUnplaced,
  kInOrder,        // a deck line in its place
  kDoubled,        // a deck line that came before
  kOutOfOrder,     // a deck line out of its place
  kDoubling,       // an empty line that a doubled line end made
  kMatchedEmpty,   // one of the deck's own empty lines
  kChangedHeader,  // the column header or the rule line, changed
  kBefore,         // before the deck
  kAfter,          // after the deck
  kFragment,       // a piece of joined or re-wrapped card lines
  kAdded,          // another line inside the deck
};

struct LineRecord {
  Kind kind = Kind::kOther;
  Role role = Role::kUnplaced;
  LineEnd end = LineEnd::kCrLf;
  bool quoted = false;
  bool dropped_nul = false;
  // The deck line it stands for, or -1.
  std::int16_t key = -1;
  // The position number a moved card line gives.
  std::int16_t position = 0;
};

}  // namespace

// Lists line numbers (1-based, ascending) as "4-10, 12", at most kListedRanges ranges.
std::string line_list(const std::vector<int>& lines) {
  std::string text;
  std::size_t ranges = 0;
  std::size_t i = 0;
  while (i < lines.size()) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    if (ranges == kListedRanges) {
      text += " and " + std::to_string(lines.size() - i) + " more";
      break;
    }
    if (!text.empty()) text += ", ";
    text += std::to_string(lines[i]);
    if (j > i) text += "-" + std::to_string(lines[j]);
    ++ranges;
    i = j + 1;
  }
  return text;
}

std::string lines_phrase(const std::vector<int>& lines) {
  bool one = lines.size() == 1;
  return (one ? "line " : "lines ") + line_list(lines);
}

namespace {

std::string line_name(int index) {
  switch (index) {
    case kEmptyFirstLine:
      return "the empty line before the column header";
    case kHeaderLine:
      return "the column header";
    case kRuleLine:
      return "the rule line";
    case kEmptyAfterCardsLine:
      return "the empty line after the cards";
    case kMagicLine:
      return "the line " + std::string(kMagicText);
    case kEmptyAfterMagicLine:
      return "the empty line after " + std::string(kMagicText);
    case kFileNameLine:
      return "the File Name line";
    case kNumberLine:
      return "the Number line";
    default:
      return "the line of card " + card_number(card_at(index));
  }
}

// How many columns before the first difference an excerpt starts, to show where it is.
constexpr std::size_t kExcerptLead = 6;

// The excerpt of `text` from `from` on, both ends moved back to the start of a character so
// that no character is cut in two.
std::string quoted_excerpt(std::string_view text, std::size_t from) {
  if (from < text.size()) from = utf8_character_start(text, from);
  std::string_view part = from < text.size() ? text.substr(from) : std::string_view{};
  bool cut = part.size() > kExcerptLength;
  if (cut) part = part.substr(0, utf8_character_start(part, kExcerptLength));
  return "\"" + std::string(from > 0 ? "..." : "") + quoted_in_report(part) + (cut ? "..." : "") +
         "\"";
}

// "at column 12: expected "...", found "..."": both texts from a little before the first
// column where they differ.
std::string change(std::string_view expected, std::string_view found) {
  std::size_t column = 0;
  while (column < expected.size() && column < found.size() && expected[column] == found[column]) {
    ++column;
  }
  std::size_t from = column > kExcerptLead ? column - kExcerptLead : 0;
  return "at column " + std::to_string(column + 1) + ": expected " +
         quoted_excerpt(expected, from) + ", found " + quoted_excerpt(found, from);
}

// Why a file cannot be checked, from the error its reading raised.
std::string cannot_read(const Error& error) {
  switch (error.code()) {
    case kFileNotFound:
      return "it does not exist";
    case kPathNotFound:
      return "its folder does not exist";
    case kIllegalFunctionCall:
      return "a line of it is longer than the suite's programs read (32767 bytes)";
    default:
      return std::string("it cannot be read (") + error_message(error.code()) + ")";
  }
}

class Check {
 public:
  Check(const std::string& path, DeckReport& report) : path_(path), report_(report) {}

  void run();

 private:
  void classify(int number, const std::string& raw, LineRecord& record);
  void read_lines();
  void place_keyed_lines();
  void find_doubling();
  // Reports deck line `index` as missing before the file's line `before`.
  void missing(int index, int before);
  // True when the unplaced line `line` can stand for deck line `index`, changed or not.
  bool takes(int line, int index) const;
  // Makes `line` stand for deck line `index` (an empty line, the header or the rule line).
  void place(int line, int index);
  void place_leading_lines();
  void place_inner_lines();
  void place_other_lines();
  void report_keyed_lines();
  void report_other_lines();
  void report_mail_damage();
  void report_line_ends();
  void report_played();
  void keep_text(int line, std::string_view text);
  std::string text_of(int line) const;
  void differ(int line, std::string text, bool repairable = false) {
    report_.differences.push_back({line + 1, line + 1, std::move(text), repairable});
  }
  void differ_in_run(int line, int last, std::string text) {
    report_.differences.push_back({line + 1, last + 1, std::move(text), false});
  }
  // The line of the in-order record with the greatest key below `index`, or -1.
  int line_before(int index) const;
  // The line of the in-order record with the smallest key above `index`, or the file's end.
  int line_after(int index) const;

  const std::string& path_;
  DeckReport& report_;
  const std::vector<std::string>* expected_ = nullptr;
  std::unordered_map<std::string_view, int> exact_;
  std::unordered_map<std::string_view, int> stripped_;
  std::unordered_map<std::string_view, int> descriptions_;
  std::vector<LineRecord> records_;
  std::map<int, std::string> texts_;
  std::size_t text_bytes_ = 0;
  int magic_line_ = -1;
  int name_line_ = -1;
  int number_line_ = -1;
  bool ended_at_end_mark_ = false;
  std::array<int, kDeckFileLines> in_order_{};
  std::array<int, kDeckFileLines> first_seen_{};
  int first_ = -1;  // the first and last lines of the deck's own lines in order
  int last_ = -1;
  int start_ = -1;  // the deck's first line, its empty line one when that is found
  int end_ = -1;    // the deck's last line, with a doubled line end's empty line
  bool doubled_ = false;
  std::vector<int> fragment_cards_;
};

void Check::keep_text(int line, std::string_view text) {
  if (text_bytes_ + text.size() > kTextBudget) return;
  text_bytes_ += text.size();
  texts_.emplace(line, std::string(text));
}

std::string Check::text_of(int line) const {
  auto found = texts_.find(line);
  return found == texts_.end() ? std::string{} : found->second;
}

void Check::classify(int number, const std::string& raw, LineRecord& record) {
  std::string_view line = without_quote_marks(raw);
  record.quoted = line.size() != raw.size();
  const std::vector<std::string>& expected = *expected_;
  // The three lines that made the identity are the deck's own, whatever became of them.
  int own = -1;
  if (magic_line_ < 0 && raw.find(kMagicText) != std::string::npos) {
    magic_line_ = number;
    own = kMagicLine;
  } else if (magic_line_ >= 0 && name_line_ < 0 && report_.name && file_name_of(raw)) {
    name_line_ = number;
    own = kFileNameLine;
  } else if (magic_line_ >= 0 && number_line_ < 0 && labelled_value(raw, kNumberLabel)) {
    number_line_ = number;
    own = kNumberLine;
  }
  if (own >= 0) {
    record.key = static_cast<std::int16_t>(own);
    if (line == expected[own]) {
      record.kind = Kind::kExact;
    } else if (trim_end(line) == trim_end(expected[own]) && trim_end(line).size() == line.size()) {
      record.kind = Kind::kStripped;
    } else {
      record.kind = Kind::kChangedOwn;
      keep_text(number, line);
    }
    return;
  }
  if (line.empty()) {
    record.kind = Kind::kEmpty;
    return;
  }
  if (auto found = exact_.find(line); found != exact_.end()) {
    record.kind = Kind::kExact;
    record.key = static_cast<std::int16_t>(found->second);
    return;
  }
  if (trim_end(line).size() == line.size()) {
    if (auto found = stripped_.find(line); found != stripped_.end()) {
      record.kind = Kind::kStripped;
      record.key = static_cast<std::int16_t>(found->second);
      return;
    }
  }
  keep_text(number, line);
  if (!is_card_line(line)) return;  // kOther
  std::string_view description = line.substr(4);
  auto card = descriptions_.find(description);
  if (card == descriptions_.end() && trim_end(description).size() == description.size()) {
    card = descriptions_.find(trim_end(description));
  }
  if (card != descriptions_.end()) {
    record.kind = Kind::kMovedCard;
    record.key = static_cast<std::int16_t>(index_of_card(card->second));
    record.position =
        static_cast<std::int16_t>((line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0'));
    return;
  }
  if (int numbered = card_number_at_end(line)) {
    record.kind = Kind::kChangedCard;
    record.key = static_cast<std::int16_t>(index_of_card(numbered));
    return;
  }
  record.kind = Kind::kCardShape;
}

void Check::read_lines() {
  TextFiles files;
  // A file that is no regular file now has changed since the first reading; no line is read.
  if (!files.open_regular(path_, kDeckChannel)) return;
  int number = 0;
  while (!files.at_end_of_file(kDeckChannel)) {
    std::string raw = files.read_line(kDeckChannel);
    LineRecord record;
    record.end = files.last_line_end(kDeckChannel);
    record.dropped_nul = files.last_line_dropped_nul(kDeckChannel);
    classify(number, raw, record);
    records_.push_back(record);
    ++number;
  }
  ended_at_end_mark_ = files.ended_at_end_mark(kDeckChannel);
  files.close(kDeckChannel);
}

void Check::place_keyed_lines() {
  first_seen_.fill(-1);
  in_order_.fill(-1);
  // A deck line seen again is doubled; of the rest, the longest run with rising keys stands in
  // its place, and every other one is out of order.
  std::vector<int> candidates;
  for (int line = 0; line < static_cast<int>(records_.size()); ++line) {
    LineRecord& record = records_[line];
    if (record.key < 0) continue;
    if (first_seen_[record.key] >= 0) {
      record.role = Role::kDoubled;
      continue;
    }
    first_seen_[record.key] = line;
    candidates.push_back(line);
  }
  std::vector<int> tails;  // tails[k]: the candidate ending the best rising run of length k + 1
  std::vector<int> previous(candidates.size(), -1);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    int key = records_[candidates[i]].key;
    auto place = std::lower_bound(tails.begin(), tails.end(), key, [&](int tail, int value) {
      return records_[candidates[tail]].key < value;
    });
    if (place != tails.begin()) previous[i] = *(place - 1);
    if (place == tails.end()) {
      tails.push_back(static_cast<int>(i));
    } else {
      *place = static_cast<int>(i);
    }
  }
  for (int line : candidates) records_[line].role = Role::kOutOfOrder;
  for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i]) {
    LineRecord& record = records_[candidates[i]];
    record.role = Role::kInOrder;
    in_order_[record.key] = candidates[i];
  }
  for (int line = 0; line < static_cast<int>(records_.size()); ++line) {
    if (records_[line].role != Role::kInOrder) continue;
    if (first_ < 0) first_ = line;
    last_ = line;
  }
}

void Check::find_doubling() {
  // A mail program that doubles every line end leaves an empty line after each line of the
  // deck: the deck's own lines then stand two apart, with nothing but empty lines between.
  const int count = static_cast<int>(records_.size());
  if (last_ - first_ < 4 || (last_ - first_) % 2 != 0) return;
  for (int line = first_ + 1; line <= last_ + 1 && line < count; line += 2) {
    if (records_[line].kind != Kind::kEmpty) return;
  }
  doubled_ = true;
  for (int line = first_ + 1; line <= last_ + 1 && line < count; line += 2) {
    records_[line].role = Role::kDoubling;
  }
  // Before the first line, each empty line of the deck became two.
  int empties = 0;
  while (first_ - empties - 1 >= 0 && records_[first_ - empties - 1].kind == Kind::kEmpty) {
    ++empties;
  }
  for (int pair = 0; pair < empties / 2; ++pair)
    records_[first_ - 1 - 2 * pair].role = Role::kDoubling;
}

int Check::line_before(int index) const {
  for (int key = index - 1; key >= 0; --key) {
    if (in_order_[key] >= 0) return in_order_[key];
  }
  return -1;
}

int Check::line_after(int index) const {
  for (int key = index + 1; key < kDeckFileLines; ++key) {
    if (in_order_[key] >= 0) return in_order_[key];
  }
  return static_cast<int>(records_.size());
}

void Check::missing(int index, int before) {
  if (before < static_cast<int>(records_.size())) {
    differ(before, "line " + std::to_string(before + 1) + ": " + line_name(index) +
                       " is missing before this line");
  } else {
    differ(before, line_name(index) + " is missing at the end of the deck");
  }
}

bool Check::takes(int line, int index) const {
  if (line < 0 || line >= static_cast<int>(records_.size())) return false;
  const LineRecord& record = records_[line];
  if (record.role != Role::kUnplaced) return false;
  const std::string& want = (*expected_)[index];
  if (want.empty()) return record.kind == Kind::kEmpty;
  if (record.kind == Kind::kEmpty) return false;
  // A changed header or rule line still has most of its columns; anything else is another
  // line that stands where it is missing.
  std::string found = text_of(line);
  std::size_t same = 0;
  for (std::size_t column = 0; column < want.size() && column < found.size(); ++column) {
    if (want[column] == found[column]) ++same;
  }
  return 2 * same >= std::max(want.size(), found.size());
}

void Check::place(int line, int index) {
  LineRecord& record = records_[line];
  in_order_[index] = line;
  if (record.kind == Kind::kEmpty) {
    record.role = Role::kMatchedEmpty;
    return;
  }
  record.role = Role::kChangedHeader;
  record.key = static_cast<std::int16_t>(index);
  differ(line, "line " + std::to_string(line + 1) + ": " + line_name(index) + " changed " +
                   change((*expected_)[index], text_of(line)));
}

void Check::place_leading_lines() {
  // The lines before the deck's first line in its place, from the nearest back: mail headers
  // end in an empty line too, so only the empty line right before the deck is its line one.
  int line = first_ - 1;
  int next = first_;
  std::vector<int> gone;
  for (int index = records_[first_].key - 1; index >= 0; --index) {
    if (is_card_index(index)) continue;  // a card line that is gone was played
    while (line >= 0 && records_[line].role == Role::kDoubling) --line;
    if (takes(line, index)) {
      place(line, index);
      next = line;
      --line;
    } else {
      gone.push_back(index);
    }
  }
  // Missing lines are told in the deck's order, all before the first line found.
  for (auto index = gone.rbegin(); index != gone.rend(); ++index) missing(*index, next);
  start_ = next;
}

void Check::place_inner_lines() {
  // The deck's own lines that are not card lines, between the lines around them.
  for (int index : {kHeaderLine, kRuleLine, kEmptyAfterCardsLine, kEmptyAfterMagicLine}) {
    if (index < records_[first_].key || in_order_[index] >= 0) continue;
    int before = line_before(index);
    int after = line_after(index);
    bool found = false;
    for (int line = before + 1; line < after && !found; ++line) {
      if (takes(line, index)) {
        place(line, index);
        found = true;
      }
    }
    if (!found) missing(index, after);
  }
}

void Check::place_other_lines() {
  const int count = static_cast<int>(records_.size());
  end_ = doubled_ && last_ + 1 < count ? last_ + 1 : last_;
  for (int line = 0; line < count; ++line) {
    LineRecord& record = records_[line];
    if (record.role != Role::kUnplaced) continue;
    if (line < start_) {
      record.role = Role::kBefore;
    } else if (line > end_) {
      record.role = Role::kAfter;
    } else {
      record.role = Role::kAdded;
      if (record.kind == Kind::kEmpty) continue;
      // A line that holds a card number but is no card line is a piece of joined lines.
      std::vector<int> cards = card_numbers_in(text_of(line));
      if (!cards.empty()) {
        record.role = Role::kFragment;
        fragment_cards_.insert(fragment_cards_.end(), cards.begin(), cards.end());
      }
    }
  }
  // Re-wrapping leaves pieces of card text without a card number between those that have
  // one: an added line next to a piece is a piece too. A pass each way reaches every run.
  auto grow = [&](int line, int neighbour) {
    LineRecord& record = records_[line];
    if (neighbour < 0 || neighbour >= count || records_[neighbour].role != Role::kFragment) return;
    if (record.role == Role::kAdded && record.kind != Kind::kEmpty) record.role = Role::kFragment;
  };
  for (int line = start_; line <= end_; ++line) grow(line, line - 1);
  for (int line = end_; line >= start_; --line) grow(line, line + 1);
}

void Check::report_keyed_lines() {
  const std::vector<std::string>& expected = *expected_;
  for (int line = 0; line < static_cast<int>(records_.size()); ++line) {
    const LineRecord& record = records_[line];
    if (record.key < 0 || record.role == Role::kChangedHeader) continue;
    std::string at = "line " + std::to_string(line + 1) + ": ";
    if (record.role == Role::kDoubled) {
      differ(line, at + line_name(record.key) + " is doubled (first on line " +
                       std::to_string(first_seen_[record.key] + 1) + ")");
      continue;
    }
    if (record.role == Role::kOutOfOrder) {
      differ(line, at + line_name(record.key) + " is out of order");
      continue;
    }
    if (record.kind == Kind::kMovedCard) {
      int card = card_at(record.key);
      differ(line, at + "card " + card_number(card) + " stands at position " +
                       std::to_string(record.position) + "; the deck has it at " +
                       std::to_string(report_.expected.positions[card - 1]));
    } else if (record.kind == Kind::kChangedCard || record.kind == Kind::kChangedOwn) {
      differ(line, at + line_name(record.key) + " changed " +
                       change(expected[record.key], text_of(line)));
    }
  }
}

void Check::report_other_lines() {
  // Runs of added lines and of fragments are told once each; a lone added line with its text.
  const int count = static_cast<int>(records_.size());
  for (int line = 0; line < count;) {
    Role role = records_[line].role;
    int next = line + 1;
    while (next < count && records_[next].role == role && role != Role::kAdded) ++next;
    std::vector<int> run;
    for (int i = line; i < next; ++i) run.push_back(i + 1);
    if (role == Role::kFragment) {
      differ_in_run(line, next - 1,
                    lines_phrase(run) +
                        ": card lines joined and re-wrapped, so that card numbers stand beside"
                        " other positions (a flowed reply does this)");
    } else if (role == Role::kAdded) {
      std::string at = "line " + std::to_string(line + 1) + ": ";
      if (records_[line].kind == Kind::kEmpty) {
        differ(line, at + "an empty line added inside the deck");
      } else {
        differ(line, at + (records_[line].kind == Kind::kCardShape ? "a card line" : "a line") +
                         " added inside the deck: \"" + quoted_in_report(text_of(line)) + "\"");
      }
    }
    line = next;
  }
  for (int line = 0; line < count;) {
    int next = line;
    while (next < count && records_[next].dropped_nul) ++next;
    if (next > line) {
      std::vector<int> run;
      for (int i = line; i < next; ++i) run.push_back(i + 1);
      differ_in_run(line, next - 1,
                    lines_phrase(run) + (run.size() == 1 ? " holds" : " hold") +
                        " NUL bytes, which tkdkview and tkdkdel skip");
    }
    line = std::max(next, line + 1);
  }
  if (ended_at_end_mark_) {
    differ(count - 1, "line " + std::to_string(count) +
                          ": a Ctrl-Z ends the text here; nothing after it is read");
  }
}

void Check::report_mail_damage() {
  const int count = static_cast<int>(records_.size());
  std::vector<int> before, after, quoted, stripped;
  int deck_lines = 0;
  int blank_ended = 0;  // lines of the deck that end in a blank
  for (int line = 0; line < count; ++line) {
    const LineRecord& record = records_[line];
    if (record.role == Role::kBefore) before.push_back(line + 1);
    if (record.role == Role::kAfter) after.push_back(line + 1);
    if (line < start_ || line > end_ || record.role == Role::kDoubling) continue;
    ++deck_lines;
    if (record.quoted) quoted.push_back(line + 1);
    if (record.kind == Kind::kStripped) stripped.push_back(line + 1);
    if (record.key >= 0 && record.role == Role::kInOrder && !(*expected_)[record.key].empty() &&
        (*expected_)[record.key].back() == ' ') {
      ++blank_ended;
    }
  }
  if (!before.empty()) {
    differ(before.front() - 1,
           lines_phrase(before) + (before.size() == 1 ? " stands" : " stand") +
               " before the deck (" + std::string(kMailLines) + ")",
           true);
  }
  if (doubled_) {
    bool cr_cr_lf = true;
    for (int line = start_; line <= end_; ++line) {
      const LineRecord& record = records_[line];
      LineEnd wanted = record.role == Role::kDoubling ? LineEnd::kCrLf : LineEnd::kCr;
      if (record.end != wanted && !(line == end_ && record.end == LineEnd::kEndOfFile)) {
        cr_cr_lf = false;
      }
    }
    differ(first_ + 1,
           cr_cr_lf ? "every line ends in CR CR LF, which reads as an empty line after"
                      " every line (an SMTP client does this)"
                    : "an empty line follows every line of the deck (a mail program"
                      " doubled the line ends)",
           true);
    if (!cr_cr_lf) report_line_ends();
  } else {
    report_line_ends();
  }
  if (!quoted.empty()) {
    differ(quoted.front() - 1,
           static_cast<int>(quoted.size()) == deck_lines
               ? "every line of the deck is quoted with \">\" (a reply does this), so tkdkview"
                 " and tkdkdel find no card line in it"
               : lines_phrase(quoted) + (quoted.size() == 1 ? " is" : " are") +
                     " quoted with \">\" (a reply does this)",
           true);
  }
  if (!stripped.empty()) {
    bool all = static_cast<int>(stripped.size()) == blank_ended;
    differ(stripped.front() - 1,
           all ? "the trailing blank of every card line and of the Number line is gone"
                 " (decoding format=flowed does this)"
               : lines_phrase(stripped) +
                     ": the trailing blank is gone (decoding format=flowed"
                     " does this)",
           true);
  }
  if (after.size() == 1 && records_[after.front() - 1].kind == Kind::kEmpty &&
      after.front() == count) {
    differ(count - 1,
           "line " + std::to_string(count) +
               ": an extra line end at the end of the file (a mail extractor adds one)",
           true);
  } else if (!after.empty()) {
    differ(after.front() - 1,
           lines_phrase(after) + (after.size() == 1 ? " stands" : " stand") + " after the deck (" +
               std::string(kMailLines) + ")",
           true);
  }
}

void Check::report_line_ends() {
  int cr_lf = 0, lf = 0, cr = 0;
  for (int line = start_; line <= end_; ++line) {
    const LineRecord& record = records_[line];
    if (record.role == Role::kDoubling && doubled_) continue;
    if (record.end == LineEnd::kCrLf) ++cr_lf;
    if (record.end == LineEnd::kLf) ++lf;
    if (record.end == LineEnd::kCr) ++cr;
  }
  std::string what;
  if (lf > 0 && cr_lf == 0 && cr == 0) {
    what = "every line ends in LF instead of CR LF";
  } else if (cr > 0 && cr_lf == 0 && lf == 0) {
    what = "every line ends in CR instead of CR LF";
  } else if (lf > 0 || cr > 0) {
    what = "the line ends are mixed:";
    std::string separator = " ";
    for (auto [number, form] :
         {std::pair{cr_lf, "CR LF"}, std::pair{lf, "LF"}, std::pair{cr, "CR"}}) {
      if (number == 0) continue;
      what += separator + std::to_string(number) + " " + form;
      separator = ", ";
    }
  }
  const std::string whole =
      " (a mail program's text path does this): the deck is whole, but its"
      " checksum differs";
  if (!what.empty()) report_.notes.push_back({start_ + 1, end_ + 1, what + whole, true});
  if (records_[end_].end == LineEnd::kEndOfFile && end_ + 1 == static_cast<int>(records_.size())) {
    report_.notes.push_back({end_ + 1, end_ + 1,
                             "line " + std::to_string(end_ + 1) +
                                 ": the last line has no line end" + (what.empty() ? whole : ""),
                             true});
  }
}

void Check::report_played() {
  for (int card = 1; card <= kCardCount; ++card) {
    report_.present[card - 1] = first_seen_[index_of_card(card)] >= 0;
  }
  for (int card : fragment_cards_) report_.present[card - 1] = true;
  for (int card = 1; card <= kCardCount; ++card) {
    if (!report_.present[card - 1]) report_.played.push_back(card);
  }
  std::sort(report_.played.begin(), report_.played.end(), [&](int a, int b) {
    return report_.expected.positions[a - 1] < report_.expected.positions[b - 1];
  });
}

void Check::run() {
  TextFiles files;
  Identity identity;
  try {
    identity = read_identity(files, kDeckChannel, path_);
  } catch (const Error& error) {
    report_.cannot_check = cannot_read(error);
    return;
  }
  if (!identity.regular) {
    report_.cannot_check = "it is no regular file (a folder, a device or a fifo)";
    return;
  }
  if (!identity.deck_file || !identity.seed) {
    if (std::optional<std::string> cut = cut_short_reason(path_)) {
      report_.cannot_check = *cut;
    } else if (!identity.deck_file) {
      report_.cannot_check =
          "it is not a deck file (no line holds " + std::string(kMagicText) + ")";
    } else {
      report_.cannot_check = "it has no readable Number line";
    }
    return;
  }
  report_.seed = *identity.seed;
  report_.number = identity.number;
  report_.number_line = identity.number_line;
  report_.name = identity.name;
  report_.name_line = identity.name_line;
  report_.expected = expected_deck(report_.seed, identity.name.value_or(""));
  expected_ = &report_.expected.lines;

  const std::vector<std::string>& expected = *expected_;
  for (int index = 0; index < kDeckFileLines; ++index) {
    const std::string& line = expected[index];
    // Without a name there is no File Name line to find.
    if (line.empty() || (index == kFileNameLine && !report_.name)) continue;
    exact_.emplace(line, index);
    if (line.back() == ' ') stripped_.emplace(trim_end(line), index);
  }
  for (int card = 1; card <= kCardCount; ++card) {
    std::string_view description = std::string_view(expected[index_of_card(card)]).substr(4);
    descriptions_.emplace(description, card);
    descriptions_.emplace(trim_end(description), card);
  }

  try {
    read_lines();
  } catch (const Error& error) {
    report_.cannot_check = cannot_read(error);
    return;
  }
  place_keyed_lines();
  if (first_ < 0) {
    // The Number line that the first reading found is gone: the file changed meanwhile.
    report_.cannot_check = "it changed while it was read";
    return;
  }
  find_doubling();
  place_leading_lines();
  place_inner_lines();
  place_other_lines();
  if (!report_.name) {
    int at = line_after(kFileNameLine);
    differ(at,
           "line " + std::to_string(at + 1) + ": the File Name line is missing before this line");
  }
  report_keyed_lines();
  report_other_lines();
  report_mail_damage();
  report_played();
  std::stable_sort(report_.differences.begin(), report_.differences.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  report_.verdict = report_.differences.empty() ? Verdict::kPasses : Verdict::kDiffers;
}

}  // namespace

std::string quoted_in_report(std::string_view text) {
  return shown_text(text, ScreenKind::kUtf8Text);
}

ExpectedDeck expected_deck(double seed, const std::string& name) {
  ExpectedDeck deck;
  deck.positions = position_numbers(shuffled_deck(seed));
  // The deck file writer's own lines.
  for (int index = 0; index < kDeckFileLines; ++index) {
    deck.lines.push_back(deck_file_line(index, name, seed, deck.positions, catalogue()));
  }
  return deck;
}

DeckReport check_deck_file(const std::string& path) {
  DeckReport report;
  report.path = path;
  Check(path, report).run();
  return report;
}

std::optional<std::array<bool, kCardCount>> cards_of_same_deck(const std::string& path,
                                                               const DeckReport& report) {
  constexpr int kChannel = 2;
  TextFiles files;
  try {
    Identity identity = read_identity(files, kChannel, path, kMostBytesBesideDeck);
    if (!identity.deck_file || !identity.name || identity.number_line != report.number_line ||
        identity.name_line != report.name_line) {
      return std::nullopt;
    }
    std::array<bool, kCardCount> cards{};
    if (!files.open_regular(path, kChannel, kMostBytesBesideDeck)) return std::nullopt;
    while (!files.at_end_of_file(kChannel)) {
      std::string raw = files.read_line(kChannel);
      std::string_view line = without_quote_marks(raw);
      if (!is_card_line(line)) continue;
      // A card line of the deck begins with its card's position.
      int position = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
      for (int card = 1; card <= kCardCount; ++card) {
        if (report.expected.positions[card - 1] != position) continue;
        const std::string& expected = report.expected.lines[index_of_card(card)];
        if (line == expected ||
            (trim_end(line) == trim_end(expected) && trim_end(line).size() == line.size())) {
          cards[card - 1] = true;
        }
      }
    }
    files.close(kChannel);
    return cards;
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool repairable(const DeckReport& report) {
  if (report.verdict == Verdict::kCannotCheck || !report.name) return false;
  return std::all_of(report.differences.begin(), report.differences.end(),
                     [](const Finding& finding) { return finding.repairable; });
}

std::string clean_deck_bytes(const DeckReport& report) {
  std::string bytes;
  const std::vector<std::string>& lines = report.expected.lines;
  for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
    if (is_card_index(index) && !report.present[card_at(index) - 1]) continue;
    bytes += lines[index];
    bytes += "\r\n";
  }
  return bytes;
}

std::string card_number(int card) {
  return "A" + std::to_string(card) + "H";
}

int card_of_key(std::string_view key, const ExpectedDeck& deck) {
  CardReference reference;
  try {
    reference = normalise_card_reference(key);
  } catch (const Error&) {
    return 0;
  }
  if (reference.error != EntryError::kNone) return 0;
  if (reference.key.front() == 'A') {
    return std::stoi(reference.key.substr(1, reference.key.size() - 2));
  }
  int position = std::stoi(reference.key);
  for (int card = 1; card <= kCardCount; ++card) {
    if (deck.positions[card - 1] == position) return card;
  }
  return 0;
}

std::string_view without_quote_marks(std::string_view line) {
  while (!line.empty() && line.front() == '>') {
    line.remove_prefix(1);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  return line;
}

}  // namespace tk::checker
