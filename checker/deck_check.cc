// The check of one deck file: its Number and File Name lines found first, then each of its
// lines set against the generator's deck for them, and what stands where told as differences
// and notes. The file is read twice more, each time from its start: once to find the lines of
// the deck and where they stand, once to tell what every line is. Neither keeps the lines, so
// a file of 200 MB takes no more memory than a deck file.

#include "checker/deck_check.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>

#include "checker/cut_short.h"
#include "checker/line_reader.h"
#include "common/console/answer.h"
#include "common/console/byte_search.h"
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

// How many line ranges a finding lists before it says how many more there are.
constexpr std::size_t kListedRanges = 8;

// How much of the two texts a changed line shows from its first differing column.
constexpr std::size_t kExcerptLength = 20;

constexpr std::string_view kMailLines = "mail headers or a reply's own lines";

// Why a file cannot be checked when its readings do not agree.
constexpr std::string_view kChangedWhileRead = "it changed while it was read";

// The bytes that a UTF-8 byte order mark puts before the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

std::string_view trim_start(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view{} : text.substr(start);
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

// The text after `label` on a Number line, quote marks off and blanks at both ends trimmed;
// nothing when the line is not one.
std::optional<std::string_view> labelled_value(std::string_view line, std::string_view label) {
  std::string_view text = trim_blanks(without_quote_marks(line));
  std::string_view bare = trim_end(label);
  if (text.substr(0, bare.size()) != bare) return std::nullopt;
  return trim_blanks(text.substr(bare.size()));
}

// What the deck file writer puts before the name: "File Name =" and the blanks up to its zone.
const std::string& name_prefix() {
  static const std::string prefix = deck_file_line(kFileNameLine, "", 1, {}, catalogue());
  return prefix;
}

// The name of a File Name line, quote marks off: every byte after the blanks that the writer
// puts before it, so that a name the user typed in quotes with blanks at its ends reads back
// whole. A line whose blanks before the name were changed gives its name without them (and
// then differs from the deck). Nothing when the line is no File Name line.
std::optional<std::string_view> file_name_of(std::string_view line) {
  std::string_view text = trim_start(without_quote_marks(line));
  std::string_view label = trim_end(name_prefix());
  if (text.substr(0, label.size()) != label) return std::nullopt;
  std::string_view rest = text.substr(label.size());
  std::string_view padding = std::string_view(name_prefix()).substr(label.size());
  if (rest.substr(0, padding.size()) == padding) return rest.substr(padding.size());
  return trim_start(rest);
}

// What a file records about how it was made: its Number and File Name lines.
struct Identity {
  bool regular = true;
  bool deck_file = false;
  // The line of a Ctrl-Z before any line holds the magic text, where the text ends for the
  // viewer and the deleter; -1 when there is none.
  int end_mark_line = -1;
  bool magic_after_end_mark = false;
  // The Number line is a sealed game's, whose deck only tkdkseal can tell.
  bool sealed = false;
  std::optional<double> seed;
  std::string number;
  std::string number_line;
  std::optional<std::string> name;
  // The file's line (as the line reader counts them) where the File Name line starts, and how
  // many of them it takes: a CR inside the name ends a line for the reader.
  int name_line = -1;
  int name_pieces = 1;
  // A line after the magic line holds "=3D": quoted-printable text that nobody decoded.
  bool quoted_printable = false;
};

// A Number line found: the reader's line and the text after the label.
struct NumberFound {
  int line = -1;
  std::string line_text;
  std::string value;
};

// Reads `path` up to its magic line, then up to the first Number and File Name lines after it,
// from a regular file of at most `most_bytes` bytes. Raises the numbered error of a file that
// cannot be read.
Identity read_identity(const std::string& path,
                       std::uint64_t most_bytes = std::numeric_limits<std::uint64_t>::max()) {
  Identity identity;
  {
    // A file named by mistake can be huge: it is searched for the magic text in whole buffers
    // first, as the deck file test searches it, and read line by line only when it holds it or
    // a Ctrl-Z stopped the search.
    TextFiles files;
    if (!files.open_regular(path, kDeckChannel, most_bytes)) {
      identity.regular = false;
      return identity;
    }
    bool magic = files.skip_past_line_holding(kDeckChannel, kMagicText);
    bool end_mark = files.ended_at_end_mark(kDeckChannel);
    files.close(kDeckChannel);
    if (!magic && !end_mark) return identity;
  }
  LineReader reader;
  // A device or a fifo may never end; like the deck file test, only a regular file is read.
  if (!reader.open(path, most_bytes)) {
    identity.regular = false;
    return identity;
  }
  int line = 0;
  bool magic = false;
  LineEnd magic_end = LineEnd::kCrLf;
  for (; reader.next(); ++line) {
    std::string_view text = reader.text();
    if (identity.end_mark_line < 0) {
      // The viewer and the deleter read nothing after the first Ctrl-Z.
      std::size_t end_mark = text.find(kCtrlZ);
      if (text.substr(0, end_mark).find(kMagicText) != std::string_view::npos) {
        magic = true;
        magic_end = reader.end();
        break;
      }
      if (end_mark != std::string_view::npos) identity.end_mark_line = line;
    } else if (text.find(kMagicText) != std::string_view::npos) {
      identity.magic_after_end_mark = true;
      return identity;
    }
  }
  if (!magic) return identity;
  identity.deck_file = true;

  // The first File Name line: a line that ends in a bare CR may go on up to a CR LF.
  std::optional<std::string> plain_name;
  std::string joined;
  enum class Join { kNone, kGoing, kDone, kFailed } join = Join::kNone;
  int join_end = -1;
  NumberFound first_number;  // the first Number line after the magic line
  NumberFound number_after;  // the first one after a File Name line made whole
  auto number_needed = [&] {
    if (!plain_name) return true;
    if (join == Join::kGoing) return true;
    if (join == Join::kDone)
      return first_number.line < 0 ||
             (first_number.line > identity.name_line && number_after.line < 0);
    return first_number.line < 0;
  };
  for (++line; number_needed() && reader.next(); ++line) {
    std::string_view text = reader.text();
    if (!identity.quoted_printable && text.find("=3D") != std::string_view::npos) {
      identity.quoted_printable = true;
    }
    if (join == Join::kGoing) {
      joined += kCarriageReturn;
      joined += text;
      if (joined.size() > kMaxLineLength) {
        join = Join::kFailed;
      } else if (reader.end() == LineEnd::kCrLf) {
        join = Join::kDone;
        join_end = line;
      } else if (reader.end() != LineEnd::kCr) {
        join = Join::kFailed;
      }
    }
    if (!plain_name) {
      if (std::optional<std::string_view> name = file_name_of(text)) {
        plain_name = std::string(*name);
        identity.name_line = line;
        // Where the magic line ends in CR alone, so do the others: the mail's doing.
        if (reader.end() == LineEnd::kCr && magic_end == LineEnd::kCrLf) {
          joined = *plain_name;
          join = Join::kGoing;
        }
        continue;
      }
    }
    if (!labelled_value(text, kNumberLabel)) continue;
    NumberFound found{line, std::string(trim_blanks(without_quote_marks(text))),
                      std::string(*labelled_value(text, kNumberLabel))};
    if (first_number.line < 0) first_number = found;
    if (join == Join::kDone && line > join_end && number_after.line < 0) number_after = found;
  }
  NumberFound number = first_number;
  if (plain_name) {
    identity.name = *plain_name;
    // A File Name line made whole up to its CR LF is the writer's, when a Number line stands
    // after it or came before: the lines it took were the name's.
    if (join == Join::kDone &&
        (number_after.line >= 0 ||
         (first_number.line >= 0 && first_number.line < identity.name_line))) {
      identity.name = joined;
      identity.name_pieces = join_end - identity.name_line + 1;
      if (first_number.line > identity.name_line) number = number_after;
    }
  }
  if (number.line < 0) return identity;
  identity.number_line = number.line_text;
  identity.sealed = std::string_view(number.value).starts_with(kSealedNumberText);
  NumberAnswer value = parse_number_answer(number.value);
  // Only a number that the generator takes as a seed makes a deck to compare with.
  if (value.status == NumberStatus::kOk && is_seed(value.value)) {
    identity.seed = value.value;
    identity.number = std::string(trim_blanks(number_text(value.value)));
  }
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
  kJoinedCards,  // card lines of the deck joined into one line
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
  kAdded,          // another line inside the deck, or a piece of joined or re-wrapped card lines
  kSecondPiece,    // the rest of a deck line that stands on two lines
};

// How a line of the deck came to stand on two lines of the file.
enum class Split : std::uint8_t {
  kNone,
  kWrapped,  // broken at a blank to fit a width, as fold -s does
  kBareCr,   // a CR inside it, which ends a line for the readers
};

struct LineRecord {
  Kind kind = Kind::kOther;
  LineEnd end = LineEnd::kCrLf;
  Split split = Split::kNone;  // on the first of the two lines
  bool second_piece = false;
  bool quoted = false;
  bool dropped_nul = false;
  bool end_mark = false;  // the line holds a Ctrl-Z
  // The deck line it stands for, or -1.
  std::int16_t key = -1;
  // The position number a moved card line gives.
  std::int16_t position = 0;
};

// Line numbers (1-based) gathered as ranges, in any order. Past a few hundred ranges only the
// first ones are kept, so that any file is told in a little memory; the rest is "over N more".
class LineRanges {
 public:
  void add(int first, int last);
  void add(int line) { add(line, line); }
  bool empty() const { return ranges_.empty(); }
  int front() const { return ranges_.begin()->first; }
  bool single() const { return lines_ == 1 && !cut_off_; }
  // "4-10, 12": the first kListedRanges ranges, and how many more lines there are.
  std::string list() const;
  // "line 4" or "lines 4-10, 12".
  std::string phrase() const { return (single() ? "line " : "lines ") + list(); }

 private:
  static constexpr std::size_t kKeptRanges = 256;
  std::map<int, int> ranges_;
  std::size_t lines_ = 0;  // the lines that ranges_ holds
  bool cut_off_ = false;
  int cut_ = INT32_MAX;  // lines from here on are no longer kept
};

void LineRanges::add(int first, int last) {
  if (first >= cut_) {
    cut_off_ = true;
    return;
  }
  if (last >= cut_) {
    last = cut_ - 1;
    cut_off_ = true;
  }
  if (!ranges_.empty()) {
    // Lines come mostly in order: the last range grows.
    auto back = std::prev(ranges_.end());
    if (first >= back->first && first <= back->second + 1) {
      if (last > back->second) {
        lines_ += static_cast<std::size_t>(last - back->second);
        back->second = last;
      }
      return;
    }
  }
  auto at = ranges_.upper_bound(first);
  if (at != ranges_.begin()) {
    auto before = std::prev(at);
    if (before->second >= first - 1) {
      first = before->first;
      last = std::max(last, before->second);
      lines_ -= static_cast<std::size_t>(before->second - before->first + 1);
      ranges_.erase(before);
    }
  }
  while (at != ranges_.end() && at->first <= last + 1) {
    last = std::max(last, at->second);
    lines_ -= static_cast<std::size_t>(at->second - at->first + 1);
    at = ranges_.erase(at);
  }
  ranges_.emplace(first, last);
  lines_ += static_cast<std::size_t>(last - first + 1);
  if (ranges_.size() > kKeptRanges) {
    auto back = std::prev(ranges_.end());
    lines_ -= static_cast<std::size_t>(back->second - back->first + 1);
    cut_ = back->first;
    cut_off_ = true;
    ranges_.erase(back);
  }
}

std::string LineRanges::list() const {
  std::string text;
  std::size_t listed = 0;
  std::size_t shown = 0;
  for (auto [first, last] : ranges_) {
    if (listed == kListedRanges) break;
    if (!text.empty()) text += ", ";
    text += std::to_string(first);
    if (last > first) text += "-" + std::to_string(last);
    shown += static_cast<std::size_t>(last - first + 1);
    ++listed;
  }
  if (shown < lines_) {
    text += (cut_off_ ? " and over " : " and ") + std::to_string(lines_ - shown) + " more";
  } else if (cut_off_) {
    text += " and more";
  }
  return text;
}

// The differences of one check, of which only the first kListedFindings in line order are kept.
class FindingSink {
 public:
  // `rank` orders findings on the same line: the lower one first.
  void add(int rank, Finding finding);
  // `count` findings about lines `first` to `last` that are known not to be listed.
  void add_unlisted(int first, int last, bool repairable, std::size_t count);
  // Lines that a repair cannot undo, besides those of the findings.
  void add_unrepairable(int first, int last) {
    all_repairable_ = false;
    unrepairable_.add(first, last);
  }
  // False when a finding about `line` of `rank` would come after the ones listed, so that its
  // text need not be made.
  bool listed(int line, int rank) const {
    return !full_ || line < last_line_ || (line == last_line_ && rank < last_rank_);
  }
  void finish(DeckReport& report);

 private:
  struct Entry {
    Finding finding;
    int rank;
    std::uint64_t order;
  };
  static bool before(const Entry& a, const Entry& b) {
    if (a.finding.line != b.finding.line) return a.finding.line < b.finding.line;
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.order < b.order;
  }
  void trim();

  std::vector<Entry> kept_;
  std::uint64_t order_ = 0;
  std::size_t count_ = 0;
  bool all_repairable_ = true;
  LineRanges unrepairable_;
  bool full_ = false;
  int last_line_ = 0;
  int last_rank_ = 0;
};

void FindingSink::add(int rank, Finding finding) {
  ++count_;
  if (!finding.repairable) {
    all_repairable_ = false;
    unrepairable_.add(finding.line, finding.last_line);
  }
  kept_.push_back({std::move(finding), rank, order_++});
  if (kept_.size() >= 4 * kListedFindings) trim();
}

void FindingSink::add_unlisted(int first, int last, bool repairable, std::size_t count) {
  count_ += count;
  if (!repairable) {
    all_repairable_ = false;
    unrepairable_.add(first, last);
  }
}

void FindingSink::trim() {
  if (kept_.size() <= kListedFindings) return;
  std::nth_element(kept_.begin(), kept_.begin() + kListedFindings - 1, kept_.end(), before);
  kept_.erase(kept_.begin() + kListedFindings, kept_.end());
  // The last one kept: whatever comes after it is never listed.
  const Entry& last = kept_[kListedFindings - 1];
  full_ = true;
  last_line_ = last.finding.line;
  last_rank_ = last.rank;
}

void FindingSink::finish(DeckReport& report) {
  trim();
  std::sort(kept_.begin(), kept_.end(), before);
  for (Entry& entry : kept_) report.differences.push_back(std::move(entry.finding));
  report.difference_count = count_;
  report.all_repairable = all_repairable_;
  report.unrepairable_lines = unrepairable_.empty() ? "" : unrepairable_.phrase();
}

// The order of findings on one line, as a reader follows them: where the deck's own lines
// are, what became of each, the other lines, then what a mail program did to the whole.
enum Rank : int {
  kPlacementRank,
  kNameMissingRank,
  kKeyedRank,
  kOtherRank,
  kNulRank,
  kEndMarkRank,
  kByteOrderMarkRank,
  kBeforeRank,
  kDoubledRank,
  kQuotedRank,
  kStrippedRank,
  kAfterRank,
};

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
      return "a line of it is longer than the suite's programs read (" +
             std::to_string(kMaxLineLength) + " bytes)";
    default:
      return std::string("it cannot be read (") + error_message(error.code()) + ")";
  }
}

std::string at_line(int line) {
  return "line " + std::to_string(line + 1) + ": ";
}

// Tells each line of the file what it is by its own text, and which of them are the lines
// that the identity came from. One of these reads one file once, from its first line.
class Classifier {
 public:
  explicit Classifier(const DeckReport& report);

  // Starts again at the file's first line.
  void restart() { magic_seen_ = name_seen_ = number_seen_ = false; }
  // Classifies the next line `raw`; gives the line without its quote marks.
  std::string_view classify(std::string_view raw, LineRecord& record);
  // The cards of the last line that classify called kJoinedCards.
  const std::vector<int>& joined_cards() const { return joined_cards_; }
  // The deck line that `first` and `second` make together, if any: -1 otherwise.
  int pair(std::string_view first, std::string_view second, bool& stripped) const;
  // The longest line of the deck.
  std::size_t longest() const { return longest_; }

 private:
  // The cards whose lines `line` holds one after the other, when it holds two or more.
  bool find_joined_cards(std::string_view line);

  const std::vector<std::string>& expected_;
  bool has_name_;
  std::unordered_map<std::string_view, int> exact_;
  std::unordered_map<std::string_view, int> stripped_;
  std::unordered_map<std::string_view, int> descriptions_;
  std::size_t longest_ = 0;
  bool magic_seen_ = false;
  bool name_seen_ = false;
  bool number_seen_ = false;
  std::vector<int> joined_cards_;
};

Classifier::Classifier(const DeckReport& report)
    : expected_(report.expected.lines), has_name_(report.name.has_value()) {
  for (int index = 0; index < kDeckFileLines; ++index) {
    const std::string& line = expected_[index];
    longest_ = std::max(longest_, line.size());
    // Without a name there is no File Name line to find.
    if (line.empty() || (index == kFileNameLine && !has_name_)) continue;
    exact_.emplace(line, index);
    if (line.back() == ' ') stripped_.emplace(trim_end(line), index);
  }
  for (int card = 1; card <= kCardCount; ++card) {
    std::string_view description = std::string_view(expected_[index_of_card(card)]).substr(4);
    descriptions_.emplace(description, card);
    descriptions_.emplace(trim_end(description), card);
  }
}

int Classifier::pair(std::string_view first, std::string_view second, bool& stripped) const {
  std::string both;
  both.reserve(first.size() + second.size());
  both.append(first).append(second);
  if (auto found = exact_.find(both); found != exact_.end()) {
    stripped = false;
    return found->second;
  }
  if (trim_end(both).size() == both.size()) {
    if (auto found = stripped_.find(both); found != stripped_.end()) {
      stripped = true;
      return found->second;
    }
  }
  return -1;
}

bool Classifier::find_joined_cards(std::string_view line) {
  // Decoding format=flowed joins a line that ends in a blank with the next, and every card
  // line ends in one; with DelSp the blank goes too.
  constexpr std::size_t kCardLine = 79;
  joined_cards_.clear();
  std::size_t at = 0;
  while (at + kCardLine - 1 <= line.size()) {
    auto found = exact_.find(line.substr(at, kCardLine));
    if (found != exact_.end() && is_card_index(found->second) && at + kCardLine <= line.size()) {
      joined_cards_.push_back(card_at(found->second));
      at += kCardLine;
      continue;
    }
    found = stripped_.find(line.substr(at, kCardLine - 1));
    if (found == stripped_.end() || !is_card_index(found->second)) break;
    joined_cards_.push_back(card_at(found->second));
    at += kCardLine - 1;
  }
  return joined_cards_.size() >= 2;
}

std::string_view Classifier::classify(std::string_view raw, LineRecord& record) {
  std::string_view line = without_quote_marks(raw);
  record.quoted = line.size() != raw.size();
  record.end_mark = raw.find(kCtrlZ) != std::string_view::npos;
  // The three lines that made the identity are the deck's own, whatever became of them.
  int own = -1;
  if (!magic_seen_ && raw.find(kMagicText) != std::string_view::npos) {
    magic_seen_ = true;
    own = kMagicLine;
  } else if (magic_seen_ && !name_seen_ && has_name_ && file_name_of(raw)) {
    name_seen_ = true;
    own = kFileNameLine;
  } else if (magic_seen_ && !number_seen_ && labelled_value(raw, kNumberLabel)) {
    number_seen_ = true;
    own = kNumberLine;
  }
  if (own >= 0) {
    record.key = static_cast<std::int16_t>(own);
    const std::string& want = expected_[own];
    if (line == want) {
      record.kind = Kind::kExact;
    } else if (trim_end(line) == trim_end(want) && trim_end(line).size() == line.size()) {
      record.kind = Kind::kStripped;
    } else {
      record.kind = Kind::kChangedOwn;
    }
    return line;
  }
  if (line.empty()) {
    record.kind = Kind::kEmpty;
    return line;
  }
  if (auto found = exact_.find(line); found != exact_.end()) {
    record.kind = Kind::kExact;
    record.key = static_cast<std::int16_t>(found->second);
    return line;
  }
  if (trim_end(line).size() == line.size()) {
    if (auto found = stripped_.find(line); found != stripped_.end()) {
      record.kind = Kind::kStripped;
      record.key = static_cast<std::int16_t>(found->second);
      return line;
    }
  }
  if (line.size() > 2 * longest_ && find_joined_cards(line)) {
    record.kind = Kind::kJoinedCards;
    record.key = static_cast<std::int16_t>(index_of_card(joined_cards_.front()));
    return line;
  }
  if (!is_card_line(line)) return line;  // kOther
  std::string_view description = line.substr(4);
  auto card = descriptions_.find(description);
  if (card == descriptions_.end() && trim_end(description).size() == description.size()) {
    card = descriptions_.find(trim_end(description));
  }
  if (card != descriptions_.end()) {
    record.kind = Kind::kMovedCard;
    record.key = static_cast<std::int16_t>(index_of_card(card->second));
    record.position = static_cast<std::int16_t>(card_line_position(line));
    return line;
  }
  if (int numbered = card_number_at_end(line)) {
    record.kind = Kind::kChangedCard;
    record.key = static_cast<std::int16_t>(index_of_card(numbered));
    return line;
  }
  record.kind = Kind::kCardShape;
  return line;
}

// The lines of a deck file as its writer made them: the File Name line whole up to its CR LF
// when the identity found a CR inside the name, and the first line without a byte order mark.
class Source {
 public:
  explicit Source(const Identity& identity) : identity_(identity) {}
  bool open(const std::string& path) { return reader_.open(path); }
  bool next();
  std::string_view text() const { return text_; }
  LineEnd end() const { return end_; }
  bool dropped_nul() const { return dropped_nul_; }
  bool ended_at_end_mark() const { return reader_.ended_at_end_mark(); }
  bool byte_order_mark() const { return byte_order_mark_; }

 private:
  const Identity& identity_;
  LineReader reader_;
  int line_ = 0;  // as the reader counts them
  std::string joined_;
  std::string_view text_;
  LineEnd end_ = LineEnd::kEndOfFile;
  bool dropped_nul_ = false;
  bool byte_order_mark_ = false;
};

bool Source::next() {
  if (!reader_.next()) return false;
  text_ = reader_.text();
  end_ = reader_.end();
  dropped_nul_ = reader_.dropped_nul();
  if (line_ == 0 && text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text_.remove_prefix(kByteOrderMark.size());
    byte_order_mark_ = true;
  }
  if (line_ == identity_.name_line && identity_.name_pieces > 1) {
    joined_.assign(text_);
    for (int piece = 1; piece < identity_.name_pieces && reader_.next(); ++piece) {
      joined_ += kCarriageReturn;
      joined_ += reader_.text();
      end_ = reader_.end();
      dropped_nul_ = dropped_nul_ || reader_.dropped_nul();
      ++line_;
    }
    text_ = joined_;
  }
  ++line_;
  return true;
}

// A line of the file held back until what comes after it is known.
struct HeldLine {
  int line = -1;
  LineRecord record;
  std::string text;
  std::vector<int> cards;  // of joined card lines
  Role role = Role::kUnplaced;
};

// A keyed line found for the first time, as the first reading saw it.
struct Candidate {
  int line;
  int key;
  int empties_before;                    // the empty lines right before it
  std::array<int, 2> non_empty{-1, -1};  // the last non-empty lines of each parity up to the
                                         // line after it
};

// The deck's own lines that are not card lines and may be found between the lines around them.
constexpr std::array<int, 4> kInnerLines = {kHeaderLine, kRuleLine, kEmptyAfterCardsLine,
                                            kEmptyAfterMagicLine};

// Before the first line of the deck in its place, no more than this many lines can be its own.
constexpr std::size_t kLeadWindow = 16;

class Check {
 public:
  Check(const std::string& path, DeckReport& report) : path_(path), report_(report) {}

  void run();

 private:
  // Reads the file from its start and gives `visit` each line with what its text tells.
  template <typename Visit>
  bool scan(Visit&& visit);
  void find_lines(int line, const LineRecord& record);
  void place_keyed_lines();
  void find_doubling();
  void see(const HeldLine& held);
  Role keyed_role(int line, int key) const;
  bool leading_doubling(int line) const;
  // What a line before the deck's first line in its place is by itself: kUnplaced when it is
  // none of a second piece, a deck line or a doubled line end's empty line.
  Role lead_role(const HeldLine& held) const;
  void place(HeldLine& held, int index);
  void place_leading_lines();
  Role inner_role(int line, const LineRecord& record, std::string_view text);
  void update_inner_bounds();
  void tell(const HeldLine& held) { tell(held, held.role); }
  void tell(const HeldLine& held, Role role);
  void close_added_run();
  void close_nul_run();
  void finish_lines();
  void report_mail_damage();
  void report_line_ends();
  void report_notes();
  void report_played();
  // Reports deck line `index` as missing before the file's line `before`.
  void missing(int index, int before);
  // True when a line can stand for deck line `index`, changed or not.
  bool takes(const LineRecord& record, std::string_view text, int index) const;
  void differ(int rank, int line, std::string text, bool repairable = false) {
    findings_.add(rank, {line + 1, line + 1, std::move(text), repairable});
  }
  // As differ, but the text is made only when the finding will be listed: a huge file may
  // have millions of the same.
  template <typename Text>
  void differ_lazily(int rank, int line, int last, Text&& text) {
    if (findings_.listed(line + 1, rank)) {
      findings_.add(rank, {line + 1, last + 1, text(), false});
    } else {
      findings_.add_unlisted(line + 1, last + 1, false, 1);
    }
  }
  void differ_in_run(int rank, int line, int last, std::string text) {
    findings_.add(rank, {line + 1, last + 1, std::move(text), false});
  }
  // The line of the in-order record with the greatest key below `index`, or -1.
  int line_before(int index) const;
  // The line of the in-order record with the smallest key above `index`, or the file's end.
  int line_after(int index) const;

  const std::string& path_;
  DeckReport& report_;
  Identity identity_;
  const std::vector<std::string>* expected_ = nullptr;
  // Made once: its tables of the deck's lines serve each reading.
  std::optional<Classifier> classifier_;
  FindingSink findings_;

  // What the first reading finds.
  int count_ = 0;
  std::array<int, kDeckFileLines> first_seen_{};
  std::vector<Candidate> candidates_;
  int empty_run_ = 0;
  std::array<int, 2> non_empty_{-1, -1};
  int awaiting_ = -1;  // the candidate whose non_empty waits for the line after it

  // Where the deck's lines stand.
  std::array<int, kDeckFileLines> in_order_{};
  int first_ = -1;  // the first and last lines of the deck's own lines in order
  int last_ = -1;
  int first_key_ = -1;  // the key of the line at first_
  int leading_empties_ = 0;
  bool doubled_ = false;
  int start_ = -1;  // the deck's first line, its empty line one when that is found
  int end_ = -1;    // the deck's last line, with a doubled line end's empty line

  // What the second reading keeps while it goes.
  std::vector<HeldLine> lead_;
  struct InnerSearch {
    int index;
    bool active;
    int before;
    int after;
  };
  std::vector<InnerSearch> inner_;
  struct AddedRun {
    int first = -1;
    int last = -1;
    bool fragment = false;
    std::vector<HeldLine> lines;  // the first kListedFindings, while no piece is found
    int unlisted_first = -1;      // the lines after them (1-based)
    int unlisted_last = -1;
  } run_;
  int nul_first_ = -1;
  int nul_last_ = -1;
  bool end_mark_told_ = false;
  std::array<bool, kCardCount> pieces_of_cards_{};
  LineRanges wrapped_;
  std::size_t wrap_width_ = 0;
  LineRanges before_, after_, quoted_, stripped_;
  int quoted_count_ = 0;
  int stripped_count_ = 0;
  int after_count_ = 0;
  bool after_empty_ = false;
  int deck_lines_ = 0;
  int blank_ended_ = 0;  // lines of the deck that end in a blank
  int cr_lf_ = 0, lf_ = 0, cr_ = 0;
  bool cr_cr_lf_ = true;
  LineEnd last_end_ = LineEnd::kCrLf;
  bool ended_at_end_mark_ = false;
  bool byte_order_mark_ = false;
};

template <typename Visit>
bool Check::scan(Visit&& visit) {
  Classifier& classifier = *classifier_;
  classifier.restart();
  Source source(identity_);
  // A file that is no regular file now has changed since the first reading; no line is read.
  if (!source.open(path_)) return false;
  HeldLine held;
  for (int line = 0; source.next(); ++line) {
    LineRecord record;
    record.end = source.end();
    record.dropped_nul = source.dropped_nul();
    std::string_view text = classifier.classify(source.text(), record);
    // A deck line broken in two: by fold -s at a blank, or by a CR added inside it.
    auto joinable = [](const LineRecord& r) {
      return !r.second_piece && r.split == Split::kNone &&
             (r.kind == Kind::kOther || r.kind == Kind::kCardShape || r.kind == Kind::kChangedCard);
    };
    if (held.line >= 0 && joinable(held.record) && joinable(record) &&
        held.text.size() + text.size() <= classifier.longest()) {
      bool stripped = false;
      int key = classifier.pair(held.text, text, stripped);
      if (key >= 0) {
        held.record.kind = stripped ? Kind::kStripped : Kind::kExact;
        held.record.key = static_cast<std::int16_t>(key);
        held.record.split = held.record.end == LineEnd::kCr ? Split::kBareCr : Split::kWrapped;
        record.second_piece = true;
        record.kind = Kind::kOther;
        record.key = -1;
      }
    }
    if (held.line >= 0) visit(held);
    held.line = line;
    held.record = record;
    held.text.assign(text);
    if (record.kind == Kind::kJoinedCards) {
      held.cards = classifier.joined_cards();
    } else {
      held.cards.clear();
    }
  }
  if (held.line >= 0) visit(held);
  ended_at_end_mark_ = source.ended_at_end_mark();
  byte_order_mark_ = source.byte_order_mark();
  return true;
}

void Check::find_lines(int line, const LineRecord& record) {
  count_ = line + 1;
  if (record.key >= 0 && first_seen_[record.key] < 0) {
    first_seen_[record.key] = line;
    candidates_.push_back({line, record.key, empty_run_, {-1, -1}});
  }
  if (record.kind == Kind::kEmpty && !record.second_piece) {
    ++empty_run_;
  } else {
    empty_run_ = 0;
    non_empty_[line % 2] = line;
  }
  if (awaiting_ >= 0 && candidates_[awaiting_].line == line - 1) {
    candidates_[awaiting_].non_empty = non_empty_;
  }
  if (!candidates_.empty() && candidates_.back().line == line) {
    awaiting_ = static_cast<int>(candidates_.size()) - 1;
    candidates_.back().non_empty = non_empty_;
  }
}

void Check::place_keyed_lines() {
  in_order_.fill(-1);
  // Of the deck lines found, the longest run with rising keys stands in its place, and every
  // other one is out of order.
  std::vector<int> tails;  // tails[k]: the candidate ending the best rising run of length k + 1
  std::vector<int> previous(candidates_.size(), -1);
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    int key = candidates_[i].key;
    auto place = std::lower_bound(tails.begin(), tails.end(), key, [&](int tail, int value) {
      return candidates_[tail].key < value;
    });
    if (place != tails.begin()) previous[i] = *(place - 1);
    if (place == tails.end()) {
      tails.push_back(static_cast<int>(i));
    } else {
      *place = static_cast<int>(i);
    }
  }
  int first_candidate = -1;
  int last_candidate = -1;
  for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i]) {
    in_order_[candidates_[i].key] = candidates_[i].line;
    if (last_candidate < 0) last_candidate = i;
    first_candidate = i;
  }
  if (first_candidate < 0) return;
  first_ = candidates_[first_candidate].line;
  last_ = candidates_[last_candidate].line;
  first_key_ = candidates_[first_candidate].key;
  leading_empties_ = candidates_[first_candidate].empties_before;
  // A mail program that doubles every line end leaves an empty line after each line of the
  // deck: the deck's own lines then stand two apart, with nothing but empty lines between.
  if (last_ - first_ >= 4 && (last_ - first_) % 2 == 0) {
    int parity = (first_ + 1) % 2;
    doubled_ = candidates_[last_candidate].non_empty[parity] < first_ + 1;
  }
}

Role Check::keyed_role(int line, int key) const {
  if (first_seen_[key] != line) return Role::kDoubled;
  return in_order_[key] == line ? Role::kInOrder : Role::kOutOfOrder;
}

Role Check::lead_role(const HeldLine& held) const {
  if (held.record.second_piece) return Role::kSecondPiece;
  if (held.record.key >= 0) return keyed_role(held.line, held.record.key);
  if (leading_doubling(held.line)) return Role::kDoubling;
  return Role::kUnplaced;
}

bool Check::leading_doubling(int line) const {
  // Before the first line, each empty line of the deck became two.
  if (!doubled_ || line >= first_) return false;
  int back = first_ - 1 - line;
  return back % 2 == 0 && back / 2 < leading_empties_ / 2;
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
  return count_;
}

void Check::missing(int index, int before) {
  if (before < count_) {
    differ(kPlacementRank, before,
           at_line(before) + line_name(index) + " is missing before this line");
  } else {
    differ(kPlacementRank, before, line_name(index) + " is missing at the end of the deck");
  }
}

bool Check::takes(const LineRecord& record, std::string_view text, int index) const {
  const std::string& want = (*expected_)[index];
  if (want.empty()) return record.kind == Kind::kEmpty;
  if (record.kind == Kind::kEmpty) return false;
  // A changed header or rule line still has most of its columns; anything else is another
  // line that stands where it is missing.
  std::size_t same = 0;
  for (std::size_t column = 0; column < want.size() && column < text.size(); ++column) {
    if (want[column] == text[column]) ++same;
  }
  return 2 * same >= std::max(want.size(), text.size());
}

// Makes the held line stand for deck line `index` (an empty line, the header or the rule line).
void Check::place(HeldLine& held, int index) {
  in_order_[index] = held.line;
  if (held.record.kind == Kind::kEmpty) {
    held.role = Role::kMatchedEmpty;
    return;
  }
  held.role = Role::kChangedHeader;
  differ(
      kPlacementRank, held.line,
      at_line(held.line) + line_name(index) + " changed " + change((*expected_)[index], held.text));
}

void Check::place_leading_lines() {
  // The lines before the deck's first line in its place, from the nearest back: mail headers
  // end in an empty line too, so only the empty line right before the deck is its line one.
  const int lead_start = first_ - static_cast<int>(lead_.size());
  for (HeldLine& held : lead_) held.role = lead_role(held);
  int line = first_ - 1;
  int next = first_;
  std::vector<int> gone;
  for (int index = first_key_ - 1; index >= 0; --index) {
    if (is_card_index(index)) continue;  // a card line that is gone was played
    while (line >= lead_start && lead_[line - lead_start].role == Role::kDoubling) --line;
    HeldLine* held = line >= lead_start ? &lead_[line - lead_start] : nullptr;
    if (held != nullptr && held->role == Role::kUnplaced &&
        takes(held->record, held->text, index)) {
      place(*held, index);
      next = line;
      --line;
    } else {
      gone.push_back(index);
    }
  }
  // Missing lines are told in the deck's order, all before the first line found.
  for (auto index = gone.rbegin(); index != gone.rend(); ++index) missing(*index, next);
  start_ = next;
  end_ = doubled_ && last_ + 1 < count_ ? last_ + 1 : last_;
  for (HeldLine& held : lead_) {
    if (held.role == Role::kUnplaced) held.role = held.line < start_ ? Role::kBefore : Role::kAdded;
  }
  // The deck's other own lines that are not card lines are looked for between the lines
  // around them as the reading goes on.
  for (int index : kInnerLines) {
    if (index < first_key_ || in_order_[index] >= 0) continue;
    inner_.push_back({index, true, -1, -1});
  }
  update_inner_bounds();
}

void Check::update_inner_bounds() {
  for (InnerSearch& search : inner_) {
    search.before = line_before(search.index);
    search.after = line_after(search.index);
  }
}

Role Check::inner_role(int line, const LineRecord& record, std::string_view text) {
  for (InnerSearch& search : inner_) {
    if (!search.active) continue;
    if (line >= search.after) {
      search.active = false;
      missing(search.index, search.after);
      continue;
    }
    if (line <= search.before || !takes(record, text, search.index)) continue;
    search.active = false;
    in_order_[search.index] = line;
    update_inner_bounds();
    if (record.kind == Kind::kEmpty) return Role::kMatchedEmpty;
    differ(kPlacementRank, line,
           at_line(line) + line_name(search.index) + " changed " +
               change((*expected_)[search.index], text));
    return Role::kChangedHeader;
  }
  return Role::kUnplaced;
}

void Check::see(const HeldLine& seen) {
  const int line = seen.line;
  if (line < first_) {
    // Only the last few lines before the deck's first line can be its own.
    lead_.push_back(seen);
    if (lead_.size() > kLeadWindow) {
      HeldLine& oldest = lead_.front();
      oldest.role = lead_role(oldest);
      if (oldest.role == Role::kUnplaced) oldest.role = Role::kBefore;
      tell(oldest);
      lead_.erase(lead_.begin());
    }
    return;
  }
  if (line == first_) {
    place_leading_lines();
    for (const HeldLine& lead : lead_) tell(lead);
    lead_.clear();
  }
  const LineRecord& record = seen.record;
  Role role;
  if (record.second_piece) {
    role = Role::kSecondPiece;
  } else if (record.key >= 0) {
    role = keyed_role(line, record.key);
  } else if (doubled_ && line > first_ && line <= last_ + 1 && (line - first_) % 2 == 1) {
    role = Role::kDoubling;
  } else {
    role = inner_role(line, record, seen.text);
    if (role == Role::kUnplaced) role = line > end_ ? Role::kAfter : Role::kAdded;
  }
  tell(seen, role);
}

void Check::tell(const HeldLine& held, const Role role) {
  const int line = held.line;
  const LineRecord& record = held.record;
  const std::vector<std::string>& expected = *expected_;

  if (record.key >= 0 && role != Role::kChangedHeader) {
    std::string at = role == Role::kDoubled ? std::string() : at_line(line);
    if (role == Role::kDoubled) {
      differ_lazily(kKeyedRank, line, line, [&] {
        return at_line(line) + line_name(record.key) + " is doubled (first on line " +
               std::to_string(first_seen_[record.key] + 1) + ")";
      });
    } else if (role == Role::kOutOfOrder) {
      differ(kKeyedRank, line, at + line_name(record.key) + " is out of order");
    } else if (record.kind == Kind::kMovedCard) {
      int card = card_at(record.key);
      differ(kKeyedRank, line,
             at + "card " + card_number(card) + " stands at position " +
                 std::to_string(record.position) + "; the deck has it at " +
                 std::to_string(report_.expected.positions[card - 1]));
    } else if (record.kind == Kind::kChangedCard || record.kind == Kind::kChangedOwn) {
      differ(kKeyedRank, line,
             at + line_name(record.key) + " changed " + change(expected[record.key], held.text));
    }
  }
  if (record.kind == Kind::kJoinedCards) {
    for (int card : held.cards) pieces_of_cards_[card - 1] = true;
    differ(kKeyedRank, line,
           at_line(line) + "the lines of " + std::to_string(held.cards.size()) + " cards, " +
               card_number(held.cards.front()) + " to " + card_number(held.cards.back()) +
               ", joined into one (decoding format=flowed joins a line that ends in a blank"
               " with the next)");
  }
  if (record.split == Split::kBareCr && role != Role::kDoubled && role != Role::kOutOfOrder) {
    differ_lazily(kOtherRank, line, line + 1, [&] {
      return at_line(line) + "a CR inside " + line_name(record.key) +
             " breaks it in two, so that tkdkview and tkdkdel read two lines there";
    });
  }
  if (record.split == Split::kWrapped) {
    wrapped_.add(line + 1, line + 2);
    findings_.add_unrepairable(line + 1, line + 2);
    wrap_width_ = std::max(wrap_width_, held.text.size());
  }
  if (role == Role::kSecondPiece) wrap_width_ = std::max(wrap_width_, held.text.size());

  // Runs of added lines that hold card numbers are pieces of joined or re-wrapped card lines,
  // told once each; any other added line is told with its text.
  if (role == Role::kAdded && record.kind != Kind::kEmpty) {
    if (run_.first < 0) run_.first = line;
    run_.last = line;
    std::vector<int> cards = card_numbers_in(held.text);
    if (!cards.empty()) {
      for (int card : cards) pieces_of_cards_[card - 1] = true;
      run_.fragment = true;
      run_.lines.clear();
      run_.unlisted_first = -1;
    } else if (!run_.fragment) {
      if (run_.lines.size() < kListedFindings) {
        run_.lines.push_back(held);
        run_.lines.back().role = role;
      } else {
        if (run_.unlisted_first < 0) run_.unlisted_first = line + 1;
        run_.unlisted_last = line + 1;
      }
    }
  } else {
    close_added_run();
    if (role == Role::kAdded) {
      differ_lazily(kOtherRank, line, line,
                    [&] { return at_line(line) + "an empty line added inside the deck"; });
    }
  }
  if (record.dropped_nul) {
    if (nul_first_ < 0) nul_first_ = line;
    nul_last_ = line;
  } else {
    close_nul_run();
  }
  if (record.end_mark && !end_mark_told_) {
    end_mark_told_ = true;
    std::string text = at_line(line) +
                       "a Ctrl-Z, where tkdkview and tkdkdel stop reading, so that a deletion"
                       " drops every line after it";
    if (role == Role::kInOrder && record.kind == Kind::kExact) {
      // The name the user typed held it: this is the generator's own deck.
      report_.notes.push_back({line + 1, line + 1, std::move(text), true});
    } else {
      differ(kEndMarkRank, line, std::move(text));
    }
  }

  // What a mail program did to the deck as a whole.
  if (role == Role::kBefore) before_.add(line + 1);
  if (role == Role::kAfter) {
    after_.add(line + 1);
    ++after_count_;
    after_empty_ = record.kind == Kind::kEmpty && line + 1 == count_;
  }
  if (line < start_ || line > end_) return;
  if (doubled_) {
    LineEnd wanted = role == Role::kDoubling ? LineEnd::kCrLf : LineEnd::kCr;
    if (record.end != wanted && !(line == end_ && record.end == LineEnd::kEndOfFile)) {
      cr_cr_lf_ = false;
    }
  }
  if (line == end_) last_end_ = record.end;
  if (role == Role::kDoubling) return;
  ++deck_lines_;
  if (record.quoted) {
    quoted_.add(line + 1);
    ++quoted_count_;
  }
  if (record.kind == Kind::kStripped) {
    stripped_.add(line + 1);
    ++stripped_count_;
  }
  if (record.key >= 0 && role == Role::kInOrder && !expected[record.key].empty() &&
      expected[record.key].back() == ' ') {
    ++blank_ended_;
  }
  // The CR inside a line is no line end of the deck's.
  if (record.split == Split::kBareCr) return;
  if (record.end == LineEnd::kCrLf) ++cr_lf_;
  if (record.end == LineEnd::kLf) ++lf_;
  if (record.end == LineEnd::kCr) ++cr_;
}

void Check::close_added_run() {
  if (run_.first < 0) return;
  if (run_.fragment) {
    differ_lazily(kOtherRank, run_.first, run_.last, [&] {
      LineRanges run;
      run.add(run_.first + 1, run_.last + 1);
      return run.phrase() +
             ": card lines joined and re-wrapped, so that card numbers stand beside"
             " other positions (a flowed reply does this)";
    });
  } else {
    for (const HeldLine& held : run_.lines) {
      differ_lazily(kOtherRank, held.line, held.line, [&] {
        return at_line(held.line) +
               (held.record.kind == Kind::kCardShape ? "a card line" : "a line") +
               " added inside the deck: \"" + quoted_in_report(held.text) + "\"";
      });
    }
    // The run's first lines come before these in the report.
    if (run_.unlisted_first >= 0) {
      findings_.add_unlisted(
          run_.unlisted_first, run_.unlisted_last, false,
          static_cast<std::size_t>(run_.unlisted_last - run_.unlisted_first + 1));
    }
  }
  run_ = AddedRun{};
}

void Check::close_nul_run() {
  if (nul_first_ < 0) return;
  differ_lazily(kNulRank, nul_first_, nul_last_, [&] {
    LineRanges run;
    run.add(nul_first_ + 1, nul_last_ + 1);
    return run.phrase() + (run.single() ? " holds" : " hold") +
           " NUL bytes, which tkdkview and tkdkdel skip";
  });
  nul_first_ = -1;
}

void Check::finish_lines() {
  close_added_run();
  close_nul_run();
  for (InnerSearch& search : inner_) {
    if (search.active) missing(search.index, search.after);
  }
  if (!wrapped_.empty()) {
    differ_in_run(kOtherRank, wrapped_.front() - 1, wrapped_.front(),
                  wrapped_.phrase() + ": lines of the deck broken in two at a blank to fit " +
                      std::to_string(wrap_width_) +
                      " columns (fold -s or a mail program that wraps long lines does this)");
  }
  if (ended_at_end_mark_) {
    differ(kEndMarkRank, count_ - 1,
           "line " + std::to_string(count_) +
               ": a Ctrl-Z ends the text here; nothing after it is read");
  }
}

void Check::report_mail_damage() {
  if (byte_order_mark_) {
    differ(kByteOrderMarkRank, 0,
           "line 1 begins with a UTF-8 byte order mark (the bytes EF BB BF that an editor or a"
           " mail program puts before a text)",
           true);
  }
  if (!before_.empty()) {
    differ(kBeforeRank, before_.front() - 1,
           before_.phrase() + (before_.single() ? " stands" : " stand") + " before the deck (" +
               std::string(kMailLines) + ")",
           true);
  }
  if (doubled_) {
    differ(kDoubledRank, first_ + 1,
           cr_cr_lf_ ? "every line ends in CR CR LF, which reads as an empty line after"
                       " every line (an SMTP client does this)"
                     : "an empty line follows every line of the deck (a mail program"
                       " doubled the line ends)",
           true);
    if (!cr_cr_lf_) report_line_ends();
  } else {
    report_line_ends();
  }
  if (!quoted_.empty()) {
    differ(kQuotedRank, quoted_.front() - 1,
           quoted_count_ == deck_lines_
               ? "every line of the deck is quoted with \">\" (a reply does this), so tkdkview"
                 " and tkdkdel find no card line in it"
               : quoted_.phrase() + (quoted_.single() ? " is" : " are") +
                     " quoted with \">\" (a reply does this)",
           true);
  }
  if (!stripped_.empty()) {
    differ(kStrippedRank, stripped_.front() - 1,
           stripped_count_ == blank_ended_
               ? "the trailing blank of every card line and of the Number line is gone"
                 " (decoding format=flowed does this)"
               : stripped_.phrase() +
                     ": the trailing blank is gone (decoding format=flowed does this)",
           true);
  }
  if (after_count_ == 1 && after_empty_) {
    differ(kAfterRank, count_ - 1,
           "line " + std::to_string(count_) +
               ": an extra line end at the end of the file (a mail extractor adds one)",
           true);
  } else if (!after_.empty()) {
    differ(kAfterRank, after_.front() - 1,
           after_.phrase() + (after_.single() ? " stands" : " stand") + " after the deck (" +
               std::string(kMailLines) + ")",
           true);
  }
}

void Check::report_line_ends() {
  std::string what;
  if (lf_ > 0 && cr_lf_ == 0 && cr_ == 0) {
    what = "every line ends in LF instead of CR LF";
  } else if (cr_ > 0 && cr_lf_ == 0 && lf_ == 0) {
    what = "every line ends in CR instead of CR LF";
  } else if (lf_ > 0 || cr_ > 0) {
    what = "the line ends are mixed:";
    std::string separator = " ";
    for (auto [number, form] :
         {std::pair{cr_lf_, "CR LF"}, std::pair{lf_, "LF"}, std::pair{cr_, "CR"}}) {
      if (number == 0) continue;
      what += separator + std::to_string(number) + " " + form;
      separator = ", ";
    }
  }
  const std::string whole =
      " (a mail program's text path does this): the deck is whole, but its"
      " checksum differs";
  if (!what.empty()) report_.notes.push_back({start_ + 1, end_ + 1, what + whole, true});
  if (last_end_ == LineEnd::kEndOfFile && end_ + 1 == count_) {
    report_.notes.push_back({end_ + 1, end_ + 1,
                             "line " + std::to_string(end_ + 1) +
                                 ": the last line has no line end" + (what.empty() ? whole : ""),
                             true});
  }
}

void Check::report_notes() {
  if (!report_.name) return;
  const std::string& name = *report_.name;
  bool high = std::any_of(name.begin(), name.end(),
                          [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
  if (high && is_not_utf8(name)) {
    int line = in_order_[kFileNameLine] + 1;
    report_.notes.push_back({line, line,
                             "if a mail program changed the character set, the sender's name was " +
                                 quoted_in_report(latin1_as_utf8(name)),
                             true});
  }
  if (!stripped_.empty() && stripped_count_ == blank_ended_) {
    report_.notes.push_back(
        {0, 0,
         "the name may have ended in blanks that went with the others; tkdkcheck --repair"
         " --name NAME writes the agreed name",
         true});
  }
}

void Check::report_played() {
  for (int card = 1; card <= kCardCount; ++card) {
    report_.present[card - 1] = first_seen_[index_of_card(card)] >= 0 || pieces_of_cards_[card - 1];
  }
  for (int card = 1; card <= kCardCount; ++card) {
    if (!report_.present[card - 1]) report_.played.push_back(card);
  }
  std::sort(report_.played.begin(), report_.played.end(), [&](int a, int b) {
    return report_.expected.positions[a - 1] < report_.expected.positions[b - 1];
  });
}

void Check::run() {
  try {
    identity_ = read_identity(path_);
  } catch (const Error& error) {
    report_.cannot_check = cannot_read(error);
    return;
  }
  if (!identity_.regular) {
    report_.cannot_check = "it is no regular file (a folder, a device or a fifo)";
    return;
  }
  if (identity_.end_mark_line >= 0) {
    report_.cannot_check = "it is not a deck file: its text ends at the Ctrl-Z on line " +
                           std::to_string(identity_.end_mark_line + 1) +
                           ", and no line before it holds " + std::string(kMagicText) +
                           (identity_.magic_after_end_mark ? " (a line after it does)" : "");
    return;
  }
  if (!identity_.deck_file || !identity_.seed) {
    if (std::optional<std::string> cut = cut_short_reason(path_)) {
      report_.cannot_check = *cut;
      return;
    }
  }
  if (!identity_.deck_file) {
    report_.cannot_check = "it is not a deck file (no line holds " + std::string(kMagicText) + ")";
    return;
  }
  if (!identity_.seed && identity_.sealed) {
    report_.cannot_check =
        "it is the deck file of a sealed game, which tkdkseal checks (tkdkseal show " +
        quoted_in_report(path_) + ")";
    return;
  }
  if (!identity_.seed) {
    report_.cannot_check = "it has no readable Number line";
    if (identity_.quoted_printable) {
      report_.cannot_check +=
          ": it is quoted-printable text that nobody decoded (\"=3D\" stands for \"=\","
          " \"=20\" for a blank at a line's end); save the mail's attachment decoded";
    }
    return;
  }
  report_.seed = *identity_.seed;
  report_.number = identity_.number;
  report_.number_line = identity_.number_line;
  report_.name = identity_.name;
  report_.expected = expected_deck(report_.seed, identity_.name.value_or(""));
  expected_ = &report_.expected.lines;
  classifier_.emplace(report_);

  first_seen_.fill(-1);
  try {
    if (!scan([&](const HeldLine& held) { find_lines(held.line, held.record); })) {
      report_.cannot_check = kChangedWhileRead;
      return;
    }
    place_keyed_lines();
    if (first_ < 0) {
      // The Number line that the first reading found is gone: the file changed meanwhile.
      report_.cannot_check = kChangedWhileRead;
      return;
    }
    if (!report_.name) {
      int at = line_after(kFileNameLine);
      differ(kNameMissingRank, at, at_line(at) + "the File Name line is missing before this line");
    }
    scan([&](const HeldLine& held) { see(held); });
  } catch (const Error& error) {
    report_.cannot_check = cannot_read(error);
    return;
  }
  if (!lead_.empty() || start_ < 0) {
    // The file grew shorter between the readings.
    report_.cannot_check = kChangedWhileRead;
    return;
  }
  finish_lines();
  report_mail_damage();
  report_notes();
  report_played();
  findings_.finish(report_);
  report_.verdict = report_.difference_count == 0 ? Verdict::kPasses : Verdict::kDiffers;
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
  try {
    Identity identity = read_identity(path, kMostBytesBesideDeck);
    if (!identity.deck_file || !identity.name || identity.number_line != report.number_line ||
        identity.name != report.name) {
      return std::nullopt;
    }
    std::array<bool, kCardCount> cards{};
    LineReader reader;
    if (!reader.open(path, kMostBytesBesideDeck)) return std::nullopt;
    while (reader.next()) {
      std::string_view line = without_quote_marks(reader.text());
      if (!is_card_line(line)) continue;
      // A card line of the deck begins with its card's position.
      int position = card_line_position(line);
      for (int card = 1; card <= kCardCount; ++card) {
        if (report.expected.positions[card - 1] != position) continue;
        const std::string& expected = report.expected.lines[index_of_card(card)];
        if (line == expected ||
            (trim_end(line) == trim_end(expected) && trim_end(line).size() == line.size())) {
          cards[card - 1] = true;
        }
      }
    }
    return cards;
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool repairable(const DeckReport& report) {
  return report.verdict != Verdict::kCannotCheck && report.name && report.all_repairable;
}

std::string clean_deck_bytes(const DeckReport& report) {
  return clean_deck_bytes(report, report.name.value_or(""));
}

std::string clean_deck_bytes(const DeckReport& report, const std::string& name) {
  std::string bytes;
  const std::vector<std::string>& lines = report.expected.lines;
  for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
    if (is_card_index(index) && !report.present[card_at(index) - 1]) continue;
    if (index == kFileNameLine) {
      bytes += name_prefix() + name;
    } else {
      bytes += lines[index];
    }
    bytes += "\r\n";
  }
  return bytes;
}

std::string latin1_as_utf8(std::string_view name) {
  std::string text;
  for (char byte : name) append_utf8(text, static_cast<unsigned char>(byte));
  return text;
}

bool is_not_utf8(std::string_view name) {
  while (!name.empty()) {
    Utf8Character character = decode_utf8(name);
    if (character.status != Utf8Status::kCharacter) return true;
    name.remove_prefix(character.length);
  }
  return false;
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
