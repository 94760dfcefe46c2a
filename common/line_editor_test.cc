/*
 * Checks the line editor at three levels: single keys, whole typed answers, and long random
 * editing on a model of a screen. The first table compares the key and byte count that decode_key
 * takes from the front of a string. The second sends typed strings through decode_key, apply_key
 * and draw by way of type_keys, and compares the exact bytes meant for the screen. The random test
 * feeds such bytes to ModelTerminal and compares its cells and cursor with positions computed from
 * the editor's text. Editor and screen line must stay paired through a whole answer, since draw
 * sends only what changed since the drawing before.
 */
#include "common/line_editor.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tk {
namespace {

struct DecodeCase {
  std::string bytes;
  // With false, an unfinished sequence is taken as an ignored key instead of being waited for: ESC
  // [ 2 0 gives length 0 with true and 4 with false.
  bool more_may_come;
  KeyKind kind;
  // 0 means the bytes are only the start of a key; kind and byte then go unchecked.
  std::size_t length;
  // Stays 0 for keys other than characters, and the test compares it for those too.
  char byte = 0;
};

TEST(DecodeKey, TakesEachKeyFromTheFrontOfTheBytes) {
  const DecodeCase cases[] = {
      {"a", true, KeyKind::kCharacter, 1, 'a'},
      {"\x82x", true, KeyKind::kCharacter, 1, '\x82'},
      {" ", true, KeyKind::kCharacter, 1, ' '},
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
    EXPECT_EQ(decoded.key.byte, c.byte);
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

// Stops at the first outcome other than kEditing, so bytes after an Enter, a break or a suspend
// are left unread. A suspend adds nothing after the last drawing, while the other two endings add
// their own bytes.
Typed type_keys(int start_column, std::string_view bytes) {
  LineEditor editor;
  ScreenLine screen = start_screen_line(start_column);
  std::string out;
  EditOutcome outcome = EditOutcome::kEditing;
  while (!bytes.empty() && outcome == EditOutcome::kEditing) {
    // With false even a sequence cut short has a length above 0, so the loop moves on with each
    // pass; a length of 0 would keep it here forever.
    DecodedKey decoded = decode_key(bytes, false);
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
};

TEST(LineEditor, EditsTheAnswerAndDrawsEachChange) {
  // The longest answer the editor accepts: the cases below expect a beep for a 256th character.
  const std::string full(255, 'x');
  // Rows end at column 80: from column 75, abcde fills columns 75 to 79 and fgh follows a line
  // break. Tab stops count from the answer's start, not the screen's edge, so ab and a tab make 8
  // characters even at start column 10. After 253 characters a tab needs 3 blanks to reach 256,
  // but only 2 fit below the limit of 255; the next tab fits none and beeps.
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
       "zabcd", 1, "abc\r\nd\x1b[1A\x1b[76Czab\r\ncd\x1b[1A\x1b[76C\x1b[1B\x1b[76D\r\n"},
      {"break after a full row", 78, "ab\x1b[D\x03", "ab", 1, "ab\r\x1b[79Cb", EditOutcome::kBreak},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Typed typed = type_keys(c.start_column, c.keys);
    EXPECT_EQ(typed.text, c.text);
    EXPECT_EQ(typed.cursor, c.cursor);
    EXPECT_EQ(typed.outcome, c.outcome);
    EXPECT_EQ(typed.screen_bytes, c.screen_bytes);
  }
}

// A terminal screen as small as the editor's bytes need: printable bytes, CR, LF, cursor moves,
// the two erases, and the deferred wrap that terminals make at their right edge.
class ModelTerminal {
 public:
  ModelTerminal(int width, int height) : width_(width), height_(height) {
    // Rows that scroll off stay in the vector, so a row keeps its index for good and the test can
    // go on using first_row after scrolling.
    rows_.assign(height, std::string(width, ' '));
    row_ = height - 1;  // typing at the bottom row, so every new row scrolls
  }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char ch = bytes[i];
      if (ch == '\x1b') {
        // A failed ASSERT returns from this function only; the caller has to ask HasFatalFailure
        // before it goes on.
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
        // A move without a number counts as 1, as in ESC [ D for one column left.
        escape(bytes[j], has_count ? count : 1);
        // Leaves i on the final byte; the loop's own step then passes it.
        i = j;
      } else if (ch == '\r') {
        col_ = 0;
        pending_ = false;
      } else if (ch == '\n') {
        line_feed();
      } else if (ch == '\a') {
      } else {
        // The cast keeps bytes from 128 up from comparing as negative where char is signed.
        ASSERT_GE(static_cast<unsigned char>(ch), 32);
        // The wrap happens only when another printable byte comes. At width 80 the 80th character
        // goes in column 79 and the cursor stays there; the 81st first moves to column 0 of the
        // next row. CR, LF or an escape sequence in between cancels the wrap.
        if (pending_) {
          col_ = 0;
          line_feed();
        }
        rows_[row_][col_] = ch;
        if (col_ == width_ - 1) {
          pending_ = true;
        } else {
          ++col_;
        }
      }
    }
  }

  char at(int row, int col) const { return rows_[row][col]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool pending() const { return pending_; }
  int top() const { return top_; }
  int width() const { return width_; }

 private:
  // Keeps the column, as a bare LF does. At the bottom row top_ and the vector grow together, so
  // rows_ holds top_ + height_ rows at any time.
  void line_feed() {
    pending_ = false;
    if (row_ == top_ + height_ - 1) {
      ++top_;
      rows_.emplace_back(width_, ' ');
    }
    ++row_;
  }

  // Cursor moves stop at the edges of the visible screen and never scroll. With a wrap pending the
  // column is still the last one, so one step left from there ends in column 78 at width 80.
  void escape(char final_byte, int count) {
    pending_ = false;
    switch (final_byte) {
      case 'A':
        row_ = std::max(top_, row_ - count);
        break;
      case 'B':
        row_ = std::min(top_ + height_ - 1, row_ + count);
        break;
      case 'C':
        col_ = std::min(width_ - 1, col_ + count);
        break;
      case 'D':
        col_ = std::max(0, col_ - count);
        break;
      case 'K':
        // The cell under the cursor is erased too, so the cursor must already stand on the first
        // cell to be cleared.
        std::fill(rows_[row_].begin() + col_, rows_[row_].end(), ' ');
        break;
      case 'J':
        std::fill(rows_[row_].begin() + col_, rows_[row_].end(), ' ');
        for (std::size_t r = row_ + 1; r < rows_.size(); ++r) rows_[r].assign(width_, ' ');
        break;
      default:
        FAIL() << "unexpected sequence " << final_byte;
    }
  }

  int width_;
  int height_;
  std::vector<std::string> rows_;
  // Index in rows_ of the first visible row; row_ is an index in rows_ as well, not a distance
  // from the top of the screen.
  int top_ = 0;
  int row_;
  int col_ = 0;
  bool pending_ = false;
};

// Random editing in an 80-column and a 132-column terminal: after every key the screen shows
// the prompt, the answer in rows of 80 from the start column and blanks after it, and the
// cursor stands where the editor's cursor is.
TEST(LineEditor, ScreenFollowsTheEditorAcrossTheWrap) {
  const std::string keys[] = {"a",      "b",      "c",      "\t",      "\x7f", "\x1b[D",
                              "\x1b[C", "\x1b[H", "\x1b[F", "\x1b[3~", "\x15", "\x1b[15~"};
  // Paired with keys by position. Letters and blanks hold 70 of the 107 parts, backspace and
  // delete 14, so answers tend to grow past the wrap.
  const int weights[] = {30, 20, 20, 3, 10, 8, 6, 2, 2, 4, 1, 1};
  // The fixed seed repeats the same keys on each run with the same standard library. The one
  // generator serves all widths and starts, so each pair gets different keys.
  std::mt19937 random(20260101);
  std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
  for (int width : {80, 132}) {
    for (int start : {0, 1, 40, 72, 79, 80}) {
      SCOPED_TRACE("width " + std::to_string(width) + " start " + std::to_string(start));
      ModelTerminal terminal(width, 25);
      std::string prompt(start, 'p');
      terminal.feed(prompt);
      // Start 80 still leaves the cursor on the prompt's row, with a wrap pending at width 80 or
      // in column 80 at width 132. The answer's first cell, 80, then falls on the row below.
      const int first_row = terminal.row();
      LineEditor editor;
      ScreenLine screen = start_screen_line(start, 'p');
      for (int step = 0; step < 600; ++step) {
        std::string key = keys[pick(random)];
        apply_key(editor, decode_key(key, false).key);
        terminal.feed(draw(editor, screen));
        if (HasFatalFailure()) return;
        std::string shown;
        // 320 cells are more than the 255 an answer can hold, so cells left over from erased text
        // are caught too.
        for (int cell = start; cell < start + 320; ++cell) {
          int row = first_row + cell / 80;
          // Rows below the visible screen do not exist in the model yet, and at would read past
          // its rows.
          if (row >= terminal.top() + 25) break;
          shown += terminal.at(row, cell % 80);
        }
        std::string expected = editor.text + std::string(shown.size() - editor.text.size(), ' ');
        ASSERT_EQ(shown, expected) << "after " << step << " keys";
        for (int col = 0; col < start && col < 80; ++col)
          ASSERT_EQ(terminal.at(first_row, col), 'p');
        std::size_t cell = start + editor.cursor;
        // An answer that just fills its row leaves the cursor on that row. With start 72 and 8
        // characters typed, cell 80 would be column 0 of the next row, but the cursor is expected
        // one row higher: in column 79 with a wrap pending at width 80, in column 80 at width 132.
        bool full_row = editor.cursor == editor.text.size() && cell % 80 == 0 && cell > 0;
        int expected_row = first_row + static_cast<int>(cell / 80) - (full_row ? 1 : 0);
        int expected_col = full_row ? (width == 80 ? 79 : 80) : static_cast<int>(cell % 80);
        ASSERT_EQ(terminal.row(), expected_row) << "after " << step << " keys";
        ASSERT_EQ(terminal.col(), expected_col) << "after " << step << " keys";
        ASSERT_EQ(terminal.pending(), full_row && width == 80) << "after " << step << " keys";
      }
      terminal.feed(end_answer(editor, screen));
      std::size_t end_cell = start + editor.text.size();
      // A full last row must not cost an extra line: end cell 80 gives 1 row, 81 gives 2. Cell 0
      // is handled apart because 0 - 1 wraps around in an unsigned type.
      int rows_used = static_cast<int>((end_cell == 0 ? 0 : (end_cell - 1) / 80) + 1);
      EXPECT_EQ(terminal.row(), first_row + rows_used);
      EXPECT_EQ(terminal.col(), 0);
    }
  }
}

}  // namespace
}  // namespace tk
