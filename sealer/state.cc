// The state file: a text of one "name value" line per field in a fixed order, then the blocks
// sent, each whole; read back strictly, and written only as a whole new file that its owner
// alone may read.

#include "sealer/state.h"

#include <charconv>

#include "common/error.h"
#include "common/platform/file_replace.h"
#include "common/platform/files.h"
#include "sealer/armour.h"

namespace tk::sealer {

namespace {

// Turns a PlayerState into text and back, and carries that text to and from disk. state_text
// writes the fields in the very order in which parse_fields and then parse_records read them, so a
// field added, moved or renamed on one side needs the same change on the other. Both parsers draw
// on one LineReader, and its place in the text is how the second goes on where the first stopped.
// load_state looks at the file before it opens it, while save_state hands a writer to the helpers
// that create or replace a file. Both wipe the text afterwards, since it holds the seed in hex.
constexpr std::string_view kFirstLine = "tkdkseal state 1";
constexpr std::string_view kNone = "-";
// A state file is a few hundred kilobytes at most (a sealed game's outbox); anything much
// larger is no state file, and is not read into memory.
constexpr std::uint64_t kLargestStateFile = 64u << 20;

// Indexed by the numeric value of Kind when writing and searched for that index when reading, so
// the order must stay that of the enum, and a new kind needs its name here.
constexpr std::array<std::string_view, 3> kKindNames = {"none", "sealed", "joint"};

std::string hex_or_none(const std::optional<Bytes32>& value) {
  return value ? to_hex(*value) : std::string(kNone);
}

std::string hex_list(const std::vector<Bytes32>& values) {
  // An empty list needs a mark of its own: hex_list_of refuses an empty value, because it would
  // look there for 64 digits.
  if (values.empty()) return std::string(kNone);
  std::string text;
  for (const Bytes32& value : values) {
    if (!text.empty()) text += ' ';
    text += to_hex(value);
  }
  return text;
}

std::string purpose_text(char purpose) {
  return purpose == 0 ? std::string(kNone) : std::string(1, purpose);
}

// The lines of a text, each without its line feed; the text must end with one.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line; nothing at the end or for a last line without its line feed.
  std::optional<std::string_view> next() {
    std::size_t end = text_.find('\n', at_);
    // The place does not move here, so at_end() stays false when text without a line feed is left
    // over.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text_.substr(at_, end - at_);
    at_ = end + 1;
    return line;
  }
  bool at_end() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The value of the next line, which must be `name` and a blank before it.
std::optional<std::string_view> field(LineReader& lines, std::string_view name) {
  // The line is used up even when its name is wrong, so a caller cannot try a second name on it:
  // no field may be left out.
  std::optional<std::string_view> line = lines.next();
  // The length is tested first so that the index name.size() lies within the line. The blank keeps
  // a name from matching a longer one that starts with it, as "read" would match "reader".
  if (!line || line->size() <= name.size() || line->substr(0, name.size()) != name ||
      (*line)[name.size()] != ' ') {
    return std::nullopt;
  }
  return line->substr(name.size() + 1);
}

template <std::size_t N>
bool fixed_hex(std::string_view text, std::array<std::uint8_t, N>& out) {
  Bytes bytes;
  // The length must be exact, 64 digits for 32 bytes, because the copy below puts every decoded
  // byte into an array of fixed size.
  if (text.size() != 2 * N || !from_hex(text, bytes)) return false;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return true;
}

bool optional_hex(std::string_view text, std::optional<Bytes32>& out) {
  if (text == kNone) {
    out.reset();
    return true;
  }
  Bytes32 value;
  if (!fixed_hex(text, value)) return false;
  out = value;
  return true;
}

// A list of 32-byte values; `count` of them when it is not 0.
bool hex_list_of(std::string_view text, std::vector<Bytes32>& out, std::size_t count) {
  out.clear();
  // "-" is accepted whatever `count` is, so a shuffle may be absent, but once present it must have
  // all its entries.
  if (text == kNone) return true;
  std::size_t at = 0;
  // With "<=" a blank at the end gives one more, empty piece, which fixed_hex refuses. Two values
  // take 129 characters: `at` goes 0, 65, 130, and 130 ends the loop.
  while (at <= text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    Bytes32 value;
    if (!fixed_hex(text.substr(at, end - at), value)) return false;
    out.push_back(value);
    at = end + 1;
  }
  return count == 0 || out.size() == count;
}

bool yes_no(std::string_view text, bool& out) {
  if (text != "yes" && text != "no") return false;
  out = text == "yes";
  return true;
}

bool number_of(std::string_view text, std::uint32_t& out) {
  // A leading zero is refused so that each number has one spelling: "0" passes, "01" does not.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that is no digit, so "12x" is caught by the end test,
  // and a number too large for 32 bits by the error.
  return error == std::errc() && end == text.data() + text.size();
}

bool purpose_of(std::string_view text, char& out) {
  if (text == kNone) {
    out = 0;
    return true;
  }
  if (text != "H" && text != "R" && text != "P") return false;
  out = text.front();
  return true;
}

// "position 201 mine H theirs - card 66 proven no"
std::string position_line(int index, const PositionRecord& record) {
  // The index counts from 0 and the text from 201, so index 5 is written as position 206.
  return "position " + std::to_string(kFirstPosition + index) + " mine " +
         purpose_text(record.mine) + " theirs " + purpose_text(record.theirs) + " card " +
         (record.card == 0 ? std::string(kNone) : std::to_string(record.card)) + " proven " +
         (record.proven ? "yes" : "no") + "\n";
}

bool parse_position(std::string_view text, PlayerState& state, int& last_index) {
  // The words after "position ", in pairs after the number.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::uint32_t position = 0;
  // Nine words are the number and four pairs of name and value. The count is tested first, since
  // the other tests index into the list; a doubled blank adds an empty word and fails here.
  if (words.size() != 9 || !number_of(words[0], position) || words[1] != "mine" ||
      words[3] != "theirs" || words[5] != "card" || words[7] != "proven") {
    return false;
  }
  int index = static_cast<int>(position) - kFirstPosition;
  // Each index must be above the last, so positions ascend and none comes twice: after 206 (index
  // 5), 201 (index 0) is refused. The first is compared with -1, which lets index 0 in.
  if (position < kFirstPosition || index >= kPositions || index <= last_index) return false;
  PositionRecord record;
  std::uint32_t card = 0;
  // For "-" the number is never parsed and `card` stays 0. A written "0" is refused, so an unknown
  // card has only one form.
  if (!purpose_of(words[2], record.mine) || !purpose_of(words[4], record.theirs) ||
      !(words[6] == kNone || (number_of(words[6], card) && card >= 1 && card <= 162)) ||
      !yes_no(words[8], record.proven)) {
    return false;
  }
  record.card = static_cast<int>(card);
  if (record == PositionRecord{}) return false;  // such a position is never written
  state.positions[static_cast<std::size_t>(index)] = record;
  last_index = index;
  return true;
}

// Stops at the first line that is not as expected and leaves `state` partly filled; parse_state
// then drops it.
bool parse_fields(LineReader& lines, PlayerState& state) {
  std::optional<std::string_view> value;
  // next() gives nothing for an empty text, and that compares unequal to the first line, so it is
  // refused as well.
  if (lines.next() != kFirstLine) return false;
  if (!(value = field(lines, "letter")) || (*value != "A" && *value != "B")) return false;
  state.letter = value->front();
  if (!(value = field(lines, "game"))) return false;
  if (*value != kNone) {
    GameId game{};
    if (!fixed_hex(*value, game)) return false;
    state.game = game;
  }
  if (!(value = field(lines, "kind"))) return false;
  bool known_kind = false;
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (*value == kKindNames[i]) {
      state.kind = static_cast<Kind>(i);
      known_kind = true;
    }
  }
  if (!known_kind) return false;
  if (!(value = field(lines, "seed")) || !fixed_hex(*value, state.seed.bytes)) return false;
  if (!(value = field(lines, "pa")) || !optional_hex(*value, state.pa)) return false;
  if (!(value = field(lines, "x1")) || !hex_list_of(*value, state.x1, kPositions)) return false;
  if (!(value = field(lines, "pb")) || !optional_hex(*value, state.pb)) return false;
  if (!(value = field(lines, "x2")) || !hex_list_of(*value, state.x2, kPositions)) return false;
  // The count 0 allows a list of any length, as the number of blocks taken grows during a game.
  if (!(value = field(lines, "read")) || !hex_list_of(*value, state.read_checks, 0)) return false;
  if (!(value = field(lines, "dispute"))) return false;
  // For "-" the field keeps its default, Code::kNone. A transport code is refused even though its
  // name is known.
  if (*value != kNone) {
    std::optional<Code> code = code_from_name(*value);
    if (!code || is_transport(*code)) return false;
    state.dispute = *code;
  }
  if (!(value = field(lines, "audit-sent")) || !yes_no(*value, state.audit_sent)) return false;
  if (!(value = field(lines, "audit-read")) || !yes_no(*value, state.audit_read)) return false;
  if (!(value = field(lines, "other-seed")) || !optional_hex(*value, state.other_seed)) {
    return false;
  }
  if (!(value = field(lines, "commitment")) || !optional_hex(*value, state.commitment)) {
    return false;
  }
  if (!(value = field(lines, "r_b")) || !optional_hex(*value, state.r_b)) return false;
  if (!(value = field(lines, "r_a")) || !optional_hex(*value, state.r_a)) return false;
  return true;
}

// The positions, then the blocks sent: "sent N", then for each "block SEQ CHECK" and its text.
bool parse_records(LineReader& lines, PlayerState& state) {
  std::optional<std::string_view> line = lines.next();
  int last_index = -1;
  while (line && line->substr(0, 9) == "position ") {
    if (!parse_position(line->substr(9), state, last_index)) return false;
    line = lines.next();
  }
  std::uint32_t count = 0;
  // The loop above has already read the line after the last position, so "sent" is looked for in
  // `line` and not in a new one.
  if (!line || line->substr(0, 5) != "sent " || !number_of(line->substr(5), count)) return false;
  // `count` reserves no room; a number above the blocks present fails at the first heading that is
  // not there.
  for (std::uint32_t seq = 1; seq <= count; ++seq) {
    std::optional<std::string_view> head = lines.next();
    // The closing blank keeps block 1 from matching the heading of block 12.
    std::string expected = "block " + std::to_string(seq) + " ";
    if (!head || head->substr(0, expected.size()) != expected) return false;
    SentBlock sent;
    if (!fixed_hex(head->substr(expected.size()), sent.check)) return false;
    std::optional<std::string_view> text_line;
    // Puts back the line feeds that LineReader takes off, and includes the END line, so that
    // `text` is the block as it stood in the file.
    do {
      text_line = lines.next();
      if (!text_line) return false;
      sent.text += *text_line;
      sent.text += '\n';
    } while (*text_line != kEndLine);
    // The text must be the very block that was sent: its own, with that number and check.
    std::vector<ReadItem> items = read_blocks(sent.text);
    // The size is tested before items[0] is touched. The last comparison writes the block anew and
    // wants the same characters, so a text that reads well but is laid out differently is refused.
    if (items.size() != 1 || items[0].code != Code::kNone ||
        items[0].block.player != state.letter || items[0].block.seq != seq ||
        items[0].block.check != sent.check || write_block(items[0].block) != sent.text) {
      return false;
    }
    state.sent.push_back(std::move(sent));
  }
  // "end" must have its line feed and be the last thing in the text.
  return lines.next() == "end" && lines.at_end();
}

}  // namespace

char other_letter(char letter) {
  // Anything but 'A' gives 'A', so this does not check that the letter is valid.
  return letter == 'A' ? 'B' : 'A';
}

std::string state_text(const PlayerState& state) {
  std::string text(kFirstLine);
  text += "\n";
  auto line = [&text](std::string_view name, const std::string& value) {
    text += name;
    text += ' ';
    text += value;
    text += '\n';
  };
  line("letter", std::string(1, state.letter));
  line("game", state.game ? to_hex(*state.game) : std::string(kNone));
  line("kind", std::string(kKindNames[static_cast<std::size_t>(state.kind)]));
  line("seed", to_hex(state.seed.bytes));
  line("pa", hex_or_none(state.pa));
  line("x1", hex_list(state.x1));
  line("pb", hex_or_none(state.pb));
  line("x2", hex_list(state.x2));
  line("read", hex_list(state.read_checks));
  line("dispute",
       state.dispute == Code::kNone ? std::string(kNone) : std::string(code_name(state.dispute)));
  line("audit-sent", state.audit_sent ? "yes" : "no");
  line("audit-read", state.audit_read ? "yes" : "no");
  line("other-seed", hex_or_none(state.other_seed));
  line("commitment", hex_or_none(state.commitment));
  line("r_b", hex_or_none(state.r_b));
  line("r_a", hex_or_none(state.r_a));
  for (int index = 0; index < kPositions; ++index) {
    const PositionRecord& record = state.positions[static_cast<std::size_t>(index)];
    // A position with nothing recorded gets no line; the reader leaves it at its default, which is
    // the same record.
    if (!(record == PositionRecord{})) text += position_line(index, record);
  }
  line("sent", std::to_string(state.sent.size()));
  for (std::size_t i = 0; i < state.sent.size(); ++i) {
    line("block", std::to_string(i + 1) + " " + to_hex(state.sent[i].check));
    // Goes in unchanged, so it must already end with a line feed, or the next line would run on
    // from it.
    text += state.sent[i].text;
  }
  text += "end\n";
  return text;
}

std::optional<PlayerState> parse_state(std::string_view text) {
  LineReader lines(text);
  PlayerState state;
  // parse_fields must run first, because parse_records compares each block's player with the
  // letter it has set.
  if (!parse_fields(lines, state) || !parse_records(lines, state)) return std::nullopt;
  return state;
}

std::string state_path(const std::string& deck) {
  return deck + std::string(kStateSuffix);
}

std::optional<PlayerState> load_state(const std::string& path) {
  // Only a regular file of its own name is a state file: never a link, which another user may
  // have planted, nor a device or a pipe, whose reading may never end.
  std::optional<platform::FileStatus> status = platform::find_link_status(path);
  if (!status) {
    // Tried so that an error raised by the open itself reaches the caller; if it raises none, the
    // file is reported as not found.
    platform::open_file(path, platform::OpenFor::kReading);
    throw Error(kFileNotFound);
  }
  if (status->kind != platform::FileKind::kRegular) throw Error(kPathFileAccessError);
  // Too large a file counts as holding no state, like a damaged one, and raises no error. The
  // limit is 67,108,864 bytes, and a file of just that size is still read.
  if (status->size > kLargestStateFile) return std::nullopt;
  platform::File file = platform::open_file(path, platform::OpenFor::kReading);
  std::string text = platform::read_to_end(file);
  file.close();
  std::optional<PlayerState> state = parse_state(text);
  // The state holds copies and no views into `text`, so it stays whole when the buffer is wiped.
  wipe(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  return state;
}

void save_state(const std::string& path, const PlayerState& state, bool fresh) {
  std::string text = state_text(state);
  // Receives the path of the temporary file from the helper that calls it. It refers to `text`,
  // which must therefore not be wiped until that helper has returned.
  auto write = [&text](const std::string& temporary, bool /*in_place*/) {
    platform::File file = platform::open_file(temporary, platform::OpenFor::kWritingEmptied);
    platform::write_all(file, text);
    file.close();
  };
  try {
    if (fresh) {
      make_new_file(path, kTemporaryPrefix, write, true);
    } else {
      ReplaceTarget target{path, platform::find_link_status(path), true};
      replace_file(target, kTemporaryPrefix, write);
    }
  } catch (...) {
    wipe(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    throw;
  }
  wipe(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
}

}  // namespace tk::sealer
