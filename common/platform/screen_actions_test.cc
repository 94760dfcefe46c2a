#include "common/platform/screen_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tk {
namespace {

// The actions written out one after another, so that a whole reading compares as one text.
std::string described(const std::vector<ScreenAction>& actions) {
  std::string out;
  for (const ScreenAction& action : actions) {
    if (!out.empty()) out += ' ';
    std::string count = std::to_string(action.count);
    switch (action.kind) {
      case ScreenActionKind::kText:
        out += "text[" + std::string(action.text) + "]";
        break;
      case ScreenActionKind::kCarriageReturn:
        out += "cr";
        break;
      case ScreenActionKind::kLineFeed:
        out += "lf";
        break;
      case ScreenActionKind::kBeep:
        out += "beep";
        break;
      case ScreenActionKind::kCursorUp:
        out += "up" + count;
        break;
      case ScreenActionKind::kCursorDown:
        out += "down" + count;
        break;
      case ScreenActionKind::kCursorRight:
        out += "right" + count;
        break;
      case ScreenActionKind::kCursorLeft:
        out += "left" + count;
        break;
      case ScreenActionKind::kCursorTo:
        out += "to" + std::to_string(action.row) + "," + std::to_string(action.column);
        break;
      case ScreenActionKind::kEraseToEndOfLine:
        out += "erase-line";
        break;
      case ScreenActionKind::kEraseToEndOfScreen:
        out += "erase-below";
        break;
      case ScreenActionKind::kEraseScreen:
        out += "erase-screen";
        break;
    }
  }
  return out;
}

struct ReadCase {
  std::string bytes;
  std::string actions;
  std::size_t left;  // bytes left for the next call
};

TEST(ScreenActions, ReadsWhatTheProgramsWrite) {
  const ReadCase cases[] = {
      // A clear, a banner line, a prompt.
      {"\x1b[H\x1b[2JTALVEK\nEnter Number: ",
       "to0,0 erase-screen text[TALVEK] lf text[Enter Number: ]", 0},
      // What the line editor draws: moves with counts, erasing, a beep, a row end.
      {"12\x1b[1D\x1b[K3\r\n", "text[12] left1 erase-line text[3] cr lf", 0},
      {"x\x1b[3A\x1b[12B\x1b[79C\x1b[J\a", "text[x] up3 down12 right79 erase-below beep", 0},
      {"A       B\t\xc3\xa9", "text[A       B\t\xc3\xa9]", 0},
      // A count of 0 or none is 1; a position's row and column count from 1.
      {"\x1b[D\x1b[0C\x1b[5;7H\x1b[;3f\x1b[0J\x1b[0K",
       "left1 right1 to4,6 to0,2 erase-below erase-line", 0},
      // Asked for but not done by this screen: colours, modes, other erasures, other controls.
      {"\x1b[1mb\x1b[0m\x1b[?25l\x1b[1K\x1b[1J\x1b"
       "7\x01\x7f"
       "c",
       "text[b] text[c]", 0},
      {"\b", "left1", 0},
      // A sequence cut short is left for the next call.
      {"ab\x1b", "text[ab]", 1},
      {"ab\x1b[1", "text[ab]", 3},
      {"\x1b[", "", 2},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    std::vector<ScreenAction> actions;
    EXPECT_EQ(read_screen_actions(c.bytes, actions), c.bytes.size() - c.left);
    EXPECT_EQ(described(actions), c.actions);
  }
}

}  // namespace
}  // namespace tk
