// The line editor without a terminal: keys decoded from bytes, edits by byte and by UTF-8
// character, and the bytes drawn for each change played on a model terminal, across row ends,
// without cursor moves and when the window changes width.

#include "common/console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <vector>

#include "common/console/cell_width.h"
#include "common/console/shown_text.h"
#include "common/console/utf8.h"

namespace tk {
namespace {

struct DecodeCase {
  std::string bytes;
  bool more_may_come;
  KeyKind kind;
  std::size_t length;
  std::string text = {};
};

TEST(DecodeKey, TakesEachKeyFromTheFrontOfTheBytes) {
  const DecodeCase cases[] = {
      {"a", true, KeyKind::kCharacter, 1, "a"},
      {"\x82x", true, KeyKind::kCharacter, 1, "\x82"},
      {"\xc3\xa9", true, KeyKind::kCharacter, 1, "\xc3"},
      {" ", true, KeyKind::kCharacter, 1, " "},
      {"\r", true, KeyKind::kEnter, 1},
      {"\r\nb", true, KeyKind::kEnter, 2},
      {"\rb", true, KeyKind::kEnter, 1},
      {"\n", true, KeyKind::kEnter, 1},
      {"\x7f", true, KeyKind::kBackspace, 1},
      {"\b", true, KeyKind::kBackspace, 1},
      {"\t", true, KeyKind::kTab, 1},
      {"\x03", true, KeyKind::kBreak, 1},
      {"\x1a", true, KeyKind::kSuspend, 1},
      {"\x15", true, KeyKind::kEraseLine, 1},
      {"\x01", true, KeyKind::kIgnored, 1},
      {"\x04", true, KeyKind::kIgnored, 1},
      {"\x1b[C", true, KeyKind::kRight, 3},
      {"\x1b[D", true, KeyKind::kLeft, 3},
      {"\x1b[H", true, KeyKind::kHome, 3},
      {"\x1b[F", true, KeyKind::kEnd, 3},
      {"\x1b[1~", true, KeyKind::kHome, 4},
      {"\x1b[7~", true, KeyKind::kHome, 4},
      {"\x1b[4~", true, KeyKind::kEnd, 4},
      {"\x1b[8~", true, KeyKind::kEnd, 4},
      {"\x1b[3~x", true, KeyKind::kDelete, 4},
      {"\x1bOH", true, KeyKind::kHome, 3},
      {"\x1bOF", true, KeyKind::kEnd, 3},
      {"\x1bOC", true, KeyKind::kRight, 3},
      {"\x1bOD", true, KeyKind::kLeft, 3},
      // Keys that have no meaning here, each taken whole.
      {"\x1b[A", true, KeyKind::kIgnored, 3},
      {"\x1b[B", true, KeyKind::kIgnored, 3},
      {"\x1b[1;5C", true, KeyKind::kIgnored, 6},
      {"\x1b[15~", true, KeyKind::kIgnored, 5},
      {"\x1b[2~", true, KeyKind::kIgnored, 4},
      {"\x1b[200~paste", true, KeyKind::kIgnored, 6},
      {"\x1b[201~", true, KeyKind::kIgnored, 6},
      {"\x1bOP", true, KeyKind::kIgnored, 3},
      {"\x1bO2P", true, KeyKind::kIgnored, 4},
      {"\x1b[[A", true, KeyKind::kIgnored, 4},
      {"\x1b[M !!x", true, KeyKind::kIgnored, 6},
      {"\x1b[<0;12;5Mx", true, KeyKind::kIgnored, 10},
      {"\x1b[?1;2c", true, KeyKind::kIgnored, 7},
      {"\x1b[2 q", true, KeyKind::kIgnored, 5},
      {"\x1b"
       "a",
       true, KeyKind::kIgnored, 2},
      // A lone Escape leaves the key after it alone.
      {"\x1b\x03", true, KeyKind::kIgnored, 1},
      {"\x1b\x1b[C", true, KeyKind::kIgnored, 1},
      {"\x1b[1\x03", true, KeyKind::kIgnored, 3},
      // Cut short: wait for the rest, or drop what came when nothing more will.
      {"\x1b", true, KeyKind::kIgnored, 0},
      {"\x1b", false, KeyKind::kIgnored, 1},
      {"\x1b[", true, KeyKind::kIgnored, 0},
      {"\x1b[", false, KeyKind::kIgnored, 2},
      {"\x1b[20", true, KeyKind::kIgnored, 0},
      {"\x1b[20", false, KeyKind::kIgnored, 4},
      {"\x1bO", true, KeyKind::kIgnored, 0},
      {"\x1b[M !", true, KeyKind::kIgnored, 0},
      {"\x1b[M !", false, KeyKind::kIgnored, 5},
      {"\x1b[[", true, KeyKind::kIgnored, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    DecodedKey decoded = decode_key(c.bytes, c.more_may_come);
    EXPECT_EQ(decoded.length, c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(decoded.key.kind, c.kind);
    EXPECT_EQ(decoded.key.text, c.text);
  }
}

// In UTF-8 the bytes of a character make one key; a byte that begins none is a key of its own.
TEST(DecodeKey, JoinsTheBytesOfAUtf8Character) {
  const DecodeCase cases[] = {
      {"\xc3\xa9x", true, KeyKind::kCharacter, 2, "\xc3\xa9"},
      {"\xe4\xb8\x80", true, KeyKind::kCharacter, 3, "\xe4\xb8\x80"},
      {"\xf0\x9f\x98\x80", true, KeyKind::kCharacter, 4, "\xf0\x9f\x98\x80"},
      {"\xc2\x9b", true, KeyKind::kCharacter, 2, "\xc2\x9b"},
      {"\xff\xc3\xa9", true, KeyKind::kCharacter, 1, "\xff"},
      {"\xc3x", true, KeyKind::kCharacter, 1, "\xc3"},
      {"\xed\xa0\x80", true, KeyKind::kCharacter, 1, "\xed"},
      {"a", true, KeyKind::kCharacter, 1, "a"},
      {"\x7f", true, KeyKind::kBackspace, 1},
      {"\x1b[D", true, KeyKind::kLeft, 3},
      // Cut short: wait for the rest, or keep the bytes that came, each alone.
      {"\xc3", true, KeyKind::kIgnored, 0},
      {"\xe4\xb8", true, KeyKind::kIgnored, 0},
      {"\xc3", false, KeyKind::kCharacter, 1, "\xc3"},
      {"\xe4\xb8", false, KeyKind::kCharacter, 1, "\xe4"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    DecodedKey decoded = decode_key(c.bytes, c.more_may_come, true);
    EXPECT_EQ(decoded.length, c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(decoded.key.kind, c.kind);
    EXPECT_EQ(decoded.key.text, c.text);
  }
}

// Types `bytes` into an editor whose answer starts at `start_column`, as the terminal does:
// the beep, then the drawing after each key, and the end of the answer at Enter.
struct Typed {
  std::string text;
  std::size_t cursor;
  std::string screen_bytes;
  EditOutcome outcome;
};

Typed type_keys(int start_column, std::string_view bytes, EditStyle style = {}) {
  LineEditor editor;
  editor.style = style;
  ScreenLine screen = start_screen_line(start_column, style);
  std::string out;
  EditOutcome outcome = EditOutcome::kEditing;
  while (!bytes.empty() && outcome == EditOutcome::kEditing) {
    DecodedKey decoded = decode_key(bytes, false, style.utf8);
    bytes.remove_prefix(decoded.length);
    EditResult result = apply_key(editor, decoded.key);
    outcome = result.outcome;
    if (result.beep) out += '\a';
    out += draw(editor, screen);
  }
  if (outcome == EditOutcome::kDone) out += end_answer(editor, screen);
  if (outcome == EditOutcome::kBreak) out += cursor_to_end(editor, screen);
  return {editor.text, editor.cursor, out, outcome};
}

struct EditCase {
  const char* name;
  int start_column;
  std::string keys;
  std::string text;
  std::size_t cursor;
  std::string screen_bytes;
  EditOutcome outcome = EditOutcome::kDone;
  EditStyle style = {};
};

TEST(LineEditor, EditsTheAnswerAndDrawsEachChange) {
  const std::string full(255, 'x');
  const EditCase cases[] = {
      {"typed and ended", 5, "ab\r", "ab", 2, "ab\r\n"},
      {"empty answer", 0, "\r", "", 0, "\r\n"},
      {"backspace at the end", 5, "abc\x7f\r", "ab", 2, "abc\x1b[1D\x1b[K\r\n"},
      {"control-h is backspace", 5, "abc\b\b\r", "a", 1, "abc\x1b[1D\x1b[K\x1b[1D\x1b[K\r\n"},
      {"backspace on nothing", 5, "\x7f\r", "", 0, "\r\n"},
      {"tab to the answer's next stop", 10, "ab\tc\r", "ab      c", 9, "ab      c\r\n"},
      {"tab at a stop", 10, "12345678\tz\r", "12345678        z", 17, "12345678        z\r\n"},
      {"left and insert", 0, "ac\x1b[Db\r", "abc", 2, "ac\x1b[1Dbc\x1b[1D\x1b[1C\r\n"},
      {"home, end, delete", 0, "abc\x1b[H\x1b[3~\x1b[F!\r", "bc!", 3,
       "abc\r"
       "bc\x1b[K\r\x1b[2C!\r\n"},
      {"ss3 home and end", 0, "ab\x1bOHx\x1bOF\r", "xab", 3, "ab\rxab\x1b[2D\x1b[2C\r\n"},
      {"right stops at the end", 0,
       "a\x1b[C\x1b[C"
       "b\r",
       "ab", 2, "ab\r\n"},
      {"left stops at the start", 0, "\x1b[Da\r", "a", 1, "a\r\n"},
      {"erase the line", 3, "abc\x15z\r", "z", 1, "abc\x1b[3D\x1b[Kz\r\n"},
      {"function key and paste markers ignored", 0, "a\x1b[15~\x1b[200~b\x1b[201~\r", "ab", 2,
       "ab\r\n"},
      {"mouse report ignored", 0, "a\x1b[M !!b\r", "ab", 2, "ab\r\n"},
      {"other control bytes ignored", 0,
       "a\x01\x04\x7"
       "b\r",
       "ab", 2, "ab\r\n"},
      {"break leaves the answer shown", 2, "ab\x1b[D\x03", "ab", 1, "ab\x1b[1D\x1b[1C",
       EditOutcome::kBreak},
      {"suspend", 0, "a\x1a", "a", 1, "a", EditOutcome::kSuspend},
      {"256th character refused", 0, full + "yz\r", full, 255,
       full.substr(0, 80) + "\r\n" + full.substr(80, 80) + "\r\n" + full.substr(160, 80) + "\r\n" +
           full.substr(240) + "\a\a\r\n"},
      {"tab that does not fit", 0, std::string(253, 'x') + "\t\t\r", std::string(253, 'x') + "  ",
       255,
       full.substr(0, 80) + "\r\n" + full.substr(80, 80) + "\r\n" + full.substr(160, 80) + "\r\n" +
           full.substr(240, 13) + "  \a\r\n"},
      {"answer wraps at column 80", 75, "abcdefgh\r", "abcdefgh", 8, "abcde\r\nfgh\r\n"},
      {"answer ends at column 80", 76, "abcd\r", "abcd", 4, "abcd\r\n"},
      {"prompt filled its row", 80, "ab\r", "ab", 2, "\r\nab\r\n"},
      {"prompt filled its row, nothing typed", 80, "\r", "", 0, "\r\n"},
      {"backspace across the wrap", 78, "abcd\x7f\x7f\x7f\r", "a", 1,
       "ab\r\ncd\x1b[1D\x1b[K\r\x1b[K\x1b[1A\x1b[79Cb\r\x1b[79C\x1b[K\r\n"},
      {"insert before the wrap moves the tail over it", 77,
       "abcd\x1b[H"
       "z\r",
       "zabcd", 1, "abc\r\nd\x1b[1A\x1b[76Czab\r\ncd\x1b[1A\x1b[76C\r\n\x1b[2C\r\n"},
      {"break after a full row", 78, "ab\x1b[D\x03", "ab", 1, "ab\r\x1b[79Cb", EditOutcome::kBreak},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Typed typed = type_keys(c.start_column, c.keys, c.style);
    EXPECT_EQ(typed.text, c.text);
    EXPECT_EQ(typed.cursor, c.cursor);
    EXPECT_EQ(typed.outcome, c.outcome);
    EXPECT_EQ(typed.screen_bytes, c.screen_bytes);
  }
}

// In a UTF-8 locale the keys act on characters and the screen counts cells: a wide character
// takes two, a combining mark none and stays with its letter; the limit stays one of bytes.
TEST(LineEditor, EditsUtf8ByCharacterAndCell) {
  const EditStyle utf8{true, true, kScreenWidth};
  const std::string x254(254, 'x');
  const std::string e_acute = "\xc3\xa9";
  const std::string wide = "\xe4\xb8\x80";  // one ideograph, two cells
  const std::string acute = "\xcc\x81";     // a combining mark
  const EditCase cases[] = {
      {"two backspaces take a two-byte letter and a letter", 5, e_acute + "x\x7f\x7fy\r", "y", 1,
       e_acute + "x\x1b[1D\x1b[K\x1b[1D\x1b[Ky\r\n", EditOutcome::kDone, utf8},
      {"a combining mark goes with its letter", 5, "e" + acute + "a\x1b[D\x1b[D\x1b[3~\r", "a", 0,
       "e\x1b[1De" + acute + "a\x1b[1D\x1b[1Da\x1b[K\x1b[1D\x1b[1C\r\n", EditOutcome::kDone, utf8},
      {"backspace takes a letter with its mark", 0, "ae" + acute + "\x7f\r", "a", 1,
       "ae\x1b[1De" + acute + "\x1b[1D\x1b[K\r\n", EditOutcome::kDone, utf8},
      {"a wide character that would cross the row's end starts the next row", 78,
       "a" + wide + "b\r", "a" + wide + "b", 5, "a \r\n" + wide + "b\r\n", EditOutcome::kDone,
       utf8},
      {"left and right step over a wide character", 0, wide + "a\x1b[D\x1b[D\x1b[C\r", wide + "a",
       3, wide + "a\x1b[1D\r\x1b[2C\x1b[1C\r\n", EditOutcome::kDone, utf8},
      {"tab counts the cells before it", 0, e_acute + "\t" + wide + "\tx\r",
       e_acute + std::string(7, ' ') + wide + std::string(6, ' ') + "x", 19,
       e_acute + std::string(7, ' ') + wide + std::string(6, ' ') + "x\r\n", EditOutcome::kDone,
       utf8},
      {"a character that does not fit whole is refused", 0, x254 + e_acute + "y\r", x254 + "y", 255,
       x254.substr(0, 80) + "\r\n" + x254.substr(0, 80) + "\r\n" + x254.substr(0, 80) + "\r\n" +
           x254.substr(0, 14) + "\ay\r\n",
       EditOutcome::kDone, utf8},
      {"a byte that is no character is kept and shown as the PC character set has it", 0,
       "a\xff\xe9\r", "a\xff\xe9", 3, "a\xc2\xa0\xce\x98\r\n", EditOutcome::kDone, utf8},
      {"backspace takes such a byte alone", 0, "a\xe4\xb8\x7f\r", "a\xe4", 2,
       "a\xce\xa3\xe2\x95\x95\x1b[1D\x1b[K\r\n", EditOutcome::kDone, utf8},
      {"a C1 control is drawn as its stand-in", 0, "\xc2\x9b\x7f\r", "", 0, "M-^[\r\x1b[K\r\n",
       EditOutcome::kDone, utf8},
      {"a format character is drawn as its stand-in, which backspace takes whole", 0,
       "a\xe2\x80\xae\x7f\r", "a", 1, "a<U+202E>\x1b[8D\x1b[K\r\n", EditOutcome::kDone, utf8},
      {"tab counts a stand-in's cells", 0, "a\xe2\x80\x8b\tb\r",
       "a\xe2\x80\x8b" + std::string(7, ' ') + "b", 12, "a<U+200B>       b\r\n", EditOutcome::kDone,
       utf8},
      {"a stand-in is split by the row's end", 76, "\xef\xbb\xbfx\r", "\xef\xbb\xbfx", 4,
       "<U+F\r\nEFF>x\r\n", EditOutcome::kDone, utf8},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Typed typed = type_keys(c.start_column, c.keys, c.style);
    EXPECT_EQ(typed.text, c.text);
    EXPECT_EQ(typed.cursor, c.cursor);
    EXPECT_EQ(typed.outcome, c.outcome);
    EXPECT_EQ(typed.screen_bytes, c.screen_bytes);
  }
}

// A terminal without cursor moves (TERM dumb or unset) follows the same rules, drawn without
// escape sequences: what is typed is echoed, what is taken back is rubbed out with backspace,
// blank, backspace, and the keys that move the cursor do nothing.
TEST(LineEditor, EditsAtTheEndWithoutCursorMoves) {
  const EditStyle dumb{false, false, kScreenWidth};
  const EditStyle dumb_utf8{true, false, kScreenWidth};
  const std::string x255(255, 'x');
  const std::string wide = "\xe4\xb8\x80";
  const EditCase cases[] = {
      {"backspace, and left ignored", 14, "203\x7f\x1b[D5\r", "205", 3, "203\b \b5\r\n",
       EditOutcome::kDone, dumb},
      {"home, end, right and delete ignored", 0, "ab\x1b[H\x1b[3~\x1b[C\x1b[Fc\r", "abc", 3,
       "abc\r\n", EditOutcome::kDone, dumb},
      {"tab as blanks", 3, "1\t2\r", "1       2", 9, "1       2\r\n", EditOutcome::kDone, dumb},
      {"erase the line", 0,
       "abc\x15"
       "d\r",
       "d", 1, "abc\b\b\b   \b\b\bd\r\n", EditOutcome::kDone, dumb},
      {"the 256th character beeps", 0, x255 + "y\r", x255, 255, x255 + "\a\r\n", EditOutcome::kDone,
       dumb},
      {"other keys ignored", 0,
       "a\x1b[15~\x1b[A\x01"
       "b\r",
       "ab", 2, "ab\r\n", EditOutcome::kDone, dumb},
      {"break", 0, "ab\x03", "ab", 2, "ab", EditOutcome::kBreak, dumb},
      {"a wide character is rubbed out over both its cells", 0, wide + "\x7f\r", "", 0,
       wide + "\b\b  \b\b\r\n", EditOutcome::kDone, dumb_utf8},
      {"a combining mark is drawn again with its letter", 0, "e\xcc\x81\x7f\r", "", 0,
       "e\b \be\xcc\x81\b \b\r\n", EditOutcome::kDone, dumb_utf8},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Typed typed = type_keys(c.start_column, c.keys, c.style);
    EXPECT_EQ(typed.text, c.text);
    EXPECT_EQ(typed.cursor, c.cursor);
    EXPECT_EQ(typed.outcome, c.outcome);
    EXPECT_EQ(typed.screen_bytes, c.screen_bytes);
  }
}

// A UTF-8 terminal screen as small as the editor's bytes need: characters of one and two cells
// and combining marks, CR, LF, cursor moves, the two erases, and the deferred wrap that terminals
// make at their right edge. Rows are kept whole, never scrolled away, and a resize re-wraps
// them as most terminals do: rows that the terminal itself wrapped join again into one line,
// and each line is wrapped anew at the new width, the cursor staying on its character.
class ModelTerminal {
 public:
  explicit ModelTerminal(int width) : width_(width) { add_row(); }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      char ch = bytes[i];
      if (ch == '\x1b') {
        ASSERT_LT(i + 2, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        int count = 0;
        bool has_count = false;
        while (bytes[j] >= '0' && bytes[j] <= '9') {
          count = count * 10 + (bytes[j] - '0');
          has_count = true;
          ++j;
        }
        escape(bytes[j], has_count ? count : 1);
        i = j + 1;
      } else if (ch == '\r') {
        col_ = 0;
        pending_ = false;
        ++i;
      } else if (ch == '\n') {
        line_feed();
        ++i;
      } else if (ch == '\a') {
        ++i;
      } else {
        Utf8Character decoded = decode_utf8(bytes.substr(i));
        ASSERT_EQ(decoded.status, Utf8Status::kCharacter) << "at byte " << i;
        ASSERT_GE(decoded.code, 0x20u);
        ASSERT_FALSE(decoded.code >= 0x7F && decoded.code < 0xA0);
        print(std::string(bytes.substr(i, decoded.length)), cell_width(decoded.code));
        i += decoded.length;
      }
    }
  }

  // What the cell shows: a character with its marks, "" for a blank, kRightHalf for the second
  // cell of a wide character.
  const std::string& at(int row, int col) const { return rows_[row][col]; }
  int rows() const { return static_cast<int>(rows_.size()); }
  int row() const { return row_; }
  int col() const { return col_; }
  bool pending() const { return pending_; }
  int width() const { return width_; }

  // Re-wraps the rows at `width`; gives the row where the line that held `line_row` starts now.
  int resize(int width, int line_row) {
    struct Line {
      std::vector<std::string> cells;
      std::size_t cursor = std::string::npos;  // the cursor's cell in the line
      bool cursor_pending = false;
      int first_row = 0;
    };
    std::vector<Line> lines;
    int found_line = 0;
    for (int r = 0; r < rows(); ++r) {
      if (r == 0 || !wrapped_[r - 1]) lines.emplace_back();
      Line& line = lines.back();
      if (r == line_row) found_line = static_cast<int>(lines.size()) - 1;
      if (r == row_) {
        line.cursor = line.cells.size() + col_;
        line.cursor_pending = pending_;
      }
      line.cells.insert(line.cells.end(), rows_[r].begin(), rows_[r].end());
    }
    width_ = width;
    rows_.clear();
    wrapped_.clear();
    for (std::size_t l = 0; l < lines.size(); ++l) {
      Line& line = lines[l];
      // Blank cells at a line's end are no part of it, unless the cursor stands there.
      std::size_t used = line.cells.size();
      while (used > 0 && line.cells[used - 1].empty()) --used;
      if (line.cursor != std::string::npos) used = std::max(used, line.cursor + 1);
      line.first_row = rows();
      add_row();
      int c = 0;
      for (std::size_t i = 0; i < used; ++i) {
        const std::string& cell = i < line.cells.size() ? line.cells[i] : kBlank;
        bool wide = i + 1 < line.cells.size() && line.cells[i + 1] == kRightHalf;
        if (cell == kRightHalf) {
          // The cursor on a wide character's right half stays on it.
          if (i == line.cursor) {
            row_ = rows() - 1;
            col_ = c - 1;
          }
          continue;
        }
        if (c + (wide ? 2 : 1) > width_) {
          wrapped_.back() = true;
          add_row();
          c = 0;
        }
        if (i == line.cursor) {
          row_ = rows() - 1;
          col_ = c;
          pending_ = false;
        }
        rows_.back()[c] = cell;
        if (wide) rows_.back()[c + 1] = kRightHalf;
        c += wide ? 2 : 1;
      }
      if (line.cursor_pending && line.cursor != std::string::npos) pending_ = col_ == width_ - 1;
    }
    return lines[found_line].first_row;
  }

  static inline const std::string kRightHalf = "\x01";
  static inline const std::string kBlank;

 private:
  void add_row() {
    rows_.emplace_back(width_, kBlank);
    wrapped_.push_back(false);
  }

  void line_feed() {
    pending_ = false;
    if (row_ == rows() - 1) add_row();
    ++row_;
  }

  void print(const std::string& character, int cells) {
    if (cells == 0) {
      // A combining mark joins the character before the cursor.
      int at = pending_ ? col_ : col_ - 1;
      ASSERT_GE(at, 0) << "a combining mark with nothing before it";
      if (rows_[row_][at] == kRightHalf) --at;
      rows_[row_][at] += character;
      return;
    }
    if (pending_) {
      wrapped_[row_] = true;
      col_ = 0;
      line_feed();
    }
    ASSERT_LE(col_ + cells, width_) << "a wide character left to the terminal's wrap";
    std::vector<std::string>& row = rows_[row_];
    // A character written over half of a wide one leaves the other half blank.
    if (row[col_] == kRightHalf) row[col_ - 1] = kBlank;
    int after = col_ + cells;
    if (after < width_ && row[after] == kRightHalf) row[after] = kBlank;
    row[col_] = character;
    if (cells == 2) row[col_ + 1] = kRightHalf;
    if (after == width_) {
      col_ = width_ - 1;
      pending_ = true;
    } else {
      col_ = after;
    }
  }

  void erase(int row, int from) {
    for (int c = from; c < width_; ++c) rows_[row][c] = kBlank;
    if (from > 0 && rows_[row][from - 1] != kBlank && rows_[row][from] == kRightHalf) {
      rows_[row][from - 1] = kBlank;
    }
  }

  void escape(char final_byte, int count) {
    pending_ = false;
    switch (final_byte) {
      case 'A':
        row_ = std::max(0, row_ - count);
        break;
      case 'B':
        row_ = std::min(rows() - 1, row_ + count);
        break;
      case 'C':
        col_ = std::min(width_ - 1, col_ + count);
        break;
      case 'D':
        col_ = std::max(0, col_ - count);
        break;
      case 'K':
        erase(row_, col_);
        break;
      case 'J':
        erase(row_, col_);
        for (int r = row_ + 1; r < rows(); ++r) {
          erase(r, 0);
          wrapped_[r] = false;
        }
        wrapped_[row_] = false;
        break;
      default:
        FAIL() << "unexpected sequence " << final_byte;
    }
  }

  int width_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> wrapped_;  // the row goes on in the next one (the terminal wrapped it)
  int row_ = 0;
  int col_ = 0;
  bool pending_ = false;
};

// The cells that the prompt of `prompt_cells` cells and the answer must take from the prompt
// row's start, in rows of `edit_width`: each character where it fits, a wide one that would cross
// a row's end on the next row, the cell it leaves blank.
std::vector<std::string> expected_cells(std::size_t prompt_cells, std::string_view text, bool utf8,
                                        int edit_width) {
  std::vector<std::string> cells(prompt_cells, "p");
  ScreenKind kind = utf8 ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
  while (!text.empty()) {
    ShownCharacter shown = shown_character(text, kind);
    text.remove_prefix(shown.length);
    if (shown.stand_in) {
      for (char ch : shown.shown()) cells.emplace_back(1, ch);
    } else if (shown.cells == 0) {
      if (cells.size() == prompt_cells) cells.emplace_back(" ");  // a mark the answer begins with
      std::size_t base = cells.size() - (cells.back() == ModelTerminal::kRightHalf ? 2 : 1);
      cells[base] += shown.shown();
    } else {
      if (shown.cells == 2 &&
          cells.size() % edit_width == static_cast<std::size_t>(edit_width - 1)) {
        cells.emplace_back(" ");  // the editor blanks the cell a wide character leaves
      }
      cells.emplace_back(shown.shown());
      if (shown.cells == 2) cells.push_back(ModelTerminal::kRightHalf);
    }
  }
  return cells;
}

// The screen matches the editor: the prompt and the answer in their cells from `first_row` and
// blanks after them up to the last row, and the cursor on the editor's cursor (at the end of a
// full row, resting there).
void expect_screen(const ModelTerminal& terminal, int first_row, std::size_t prompt_cells,
                   const LineEditor& editor, const std::string& where) {
  int edit = std::min(terminal.width(), kScreenWidth);
  std::vector<std::string> cells =
      expected_cells(prompt_cells, editor.text, editor.style.utf8, edit);
  std::vector<std::string> before_cursor =
      expected_cells(prompt_cells, std::string_view(editor.text).substr(0, editor.cursor),
                     editor.style.utf8, edit);
  for (int row = first_row; row < terminal.rows(); ++row) {
    for (int col = 0; col < terminal.width(); ++col) {
      std::size_t cell = static_cast<std::size_t>(row - first_row) * edit + col;
      std::string expected = col < edit && cell < cells.size() ? cells[cell] : "";
      ASSERT_EQ(terminal.at(row, col), expected) << where << ", row " << row << " col " << col;
    }
  }
  // A wide character that did not fit after the cursor is drawn on the next row.
  std::size_t cell = before_cursor.size();
  if (editor.cursor < editor.text.size()) {
    // The cell of the character at the cursor, which a row's end may have sent to the next row.
    ScreenKind kind = editor.style.utf8 ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
    ShownCharacter next =
        shown_character(std::string_view(editor.text).substr(editor.cursor), kind);
    if (next.cells == 2 && !next.stand_in) {
      cell = expected_cells(prompt_cells,
                            std::string_view(editor.text).substr(0, editor.cursor + next.length),
                            editor.style.utf8, edit)
                 .size() -
             2;
    }
  }
  bool full_row = editor.cursor == editor.text.size() && cell > 0 && cell % edit == 0;
  int expected_row = first_row + static_cast<int>(cell / edit) - (full_row ? 1 : 0);
  int expected_col =
      full_row ? edit - (terminal.width() == edit ? 1 : 0) : static_cast<int>(cell % edit);
  ASSERT_EQ(terminal.row(), expected_row) << where;
  ASSERT_EQ(terminal.col(), expected_col) << where;
  ASSERT_EQ(terminal.pending(), full_row && terminal.width() == edit) << where;
}

struct RandomKeys {
  std::vector<std::string> keys;
  std::vector<int> weights;
};

// Keys of one byte each, and in UTF-8 also letters of two bytes, wide characters, combining
// marks and bytes that are no character.
RandomKeys random_keys(bool utf8) {
  RandomKeys keys{{"a", "b", "c", "\t", "\x7f", "\x1b[D", "\x1b[C", "\x1b[H", "\x1b[F", "\x1b[3~",
                   "\x15", "\x1b[15~"},
                  {30, 20, 20, 3, 10, 8, 6, 2, 2, 4, 1, 1}};
  if (utf8) {
    for (const char* key :
         {"\xc3\xa9", "\xe4\xb8\x80", "\xf0\x9f\x98\x80", "\xcc\x81", "\xff", "\xc2\x9b"}) {
      keys.keys.push_back(key);
      keys.weights.push_back(6);
    }
  }
  return keys;
}

// Random editing in an 80-column and a 132-column terminal: after every key the screen shows
// the prompt, the answer in rows of 80 from the start column and blanks after it, and the
// cursor stands where the editor's cursor is.
TEST(LineEditor, ScreenFollowsTheEditorAcrossTheWrap) {
  std::mt19937 random(20260101);
  for (bool utf8 : {false, true}) {
    RandomKeys keys = random_keys(utf8);
    std::discrete_distribution<int> pick(keys.weights.begin(), keys.weights.end());
    for (int width : {80, 132}) {
      for (int start : {0, 1, 40, 72, 79, 80}) {
        std::string where = std::string(utf8 ? "UTF-8" : "bytes") + ", width " +
                            std::to_string(width) + ", start " + std::to_string(start);
        SCOPED_TRACE(where);
        ModelTerminal terminal(width);
        std::string prompt(start, 'p');
        terminal.feed(prompt);
        const int first_row = terminal.row();
        LineEditor editor;
        editor.style.utf8 = utf8;
        ScreenLine screen = start_screen_line(start, editor.style, prompt);
        std::string history;
        for (int step = 0; step < 600; ++step) {
          std::string key = keys.keys[pick(random)];
          apply_key(editor, decode_key(key, false, utf8).key);
          std::string drawn = draw(editor, screen);
          history += testing::PrintToString(key) + " -> " + testing::PrintToString(drawn) + "\n";
          terminal.feed(drawn);
          if (HasFatalFailure()) return;
          expect_screen(terminal, first_row, start, editor,
                        "after " + std::to_string(step) + "\n" + history);
          if (HasFatalFailure()) return;
        }
        terminal.feed(end_answer(editor, screen));
        std::size_t end_cell = expected_cells(start, editor.text, utf8, kScreenWidth).size();
        int rows_used = static_cast<int>((end_cell == 0 ? 0 : (end_cell - 1) / 80) + 1);
        EXPECT_EQ(terminal.row(), first_row + rows_used);
        EXPECT_EQ(terminal.col(), 0);
      }
    }
  }
}

// The window is made narrower or wider while an answer is edited: the terminal re-wraps its
// rows, the editor takes the prompt's row again from its start and draws the answer in rows of
// the new width (80 at most), and editing goes on from there.
TEST(LineEditor, DrawsTheAnswerAgainWhenTheWindowChangesWidth) {
  std::mt19937 random(20260102);
  RandomKeys keys = random_keys(true);
  std::discrete_distribution<int> pick(keys.weights.begin(), keys.weights.end());
  struct Case {
    int before;
    int after;
    int start;
    std::string typed_first = {};  // keys typed before the random ones
  };
  std::string wide_row;  // a row of wide characters, which the terminal wraps by twos
  for (int i = 0; i < 40; ++i) wide_row += "\xe4\xb8\x80";
  const Case cases[] = {
      {80, 60, 53},
      {80, 30, 40},
      {60, 80, 53},
      {30, 100, 40},
      {132, 50, 79},
      {40, 40, 80},
      {80, 7, 12},
      {45, 80, 80},
      {80, 80, 0},
      {100, 79, 80},
      {80, 7, 0, wide_row + "a"},
      {80, 9, 13, wide_row},
      {9, 80, 13, wide_row},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      std::string where = std::to_string(c.before) + " to " + std::to_string(c.after) +
                          " columns, start " + std::to_string(c.start) + ", round " +
                          std::to_string(round);
      SCOPED_TRACE(where);
      ModelTerminal terminal(c.before);
      terminal.feed("out\r\n");
      const int prompt_row = terminal.row();
      // The console writes the prompt's row and leaves its wrap to the terminal.
      std::string prompt(c.start, 'p');
      terminal.feed(prompt);
      LineEditor editor;
      editor.style.utf8 = true;
      editor.style.width = edit_width(c.before);
      ScreenLine screen = start_screen_line(c.start, editor.style, prompt);
      for (std::string_view keys_left = c.typed_first; !keys_left.empty();) {
        DecodedKey decoded = decode_key(keys_left, false, true);
        keys_left.remove_prefix(decoded.length);
        apply_key(editor, decoded.key);
        terminal.feed(draw(editor, screen));
      }
      int typed = std::uniform_int_distribution<int>(0, 300)(random);
      for (int step = 0; step < typed; ++step) {
        apply_key(editor, decode_key(keys.keys[pick(random)], false, true).key);
        terminal.feed(draw(editor, screen));
        if (HasFatalFailure()) return;
      }
      expect_screen(terminal, prompt_row, c.start, editor, "before the resize");
      if (HasFatalFailure()) return;
      int first_row = terminal.resize(c.after, prompt_row);
      terminal.feed(redraw_for_width(editor, screen, c.after, prompt));
      if (HasFatalFailure()) return;
      EXPECT_EQ(editor.style.width, std::min(c.after, kScreenWidth));
      ASSERT_EQ(terminal.at(first_row - 1, 0), "o") << "the output before it is kept";
      expect_screen(terminal, first_row, c.start, editor, "after the resize");
      if (HasFatalFailure()) return;
      for (int step = 0; step < 100; ++step) {
        apply_key(editor, decode_key(keys.keys[pick(random)], false, true).key);
        terminal.feed(draw(editor, screen));
        if (HasFatalFailure()) return;
        expect_screen(terminal, first_row, c.start, editor, "after " + std::to_string(step));
        if (HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace tk
