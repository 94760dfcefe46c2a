// The console on a fake screen and keyboard: the fit rule, zones and column 80, stand-ins at a
// terminal, items in files, the questions, the stops and the end of a program, each compared as a
// whole screen or file.

#include "common/console/console.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::FakeConsoleIo;
using testing::TempFolder;

// A stop ends its screen output with this line, whether it came from a break, from end of input or
// from an error. A program that ends normally through end_program() does not show it.
const std::string kReturnLine = "Hit any key to return to system\n";

// Filler that brings a fresh console to a chosen column. `count` must not be negative, because the
// cast would turn it into an enormous length.
std::string dots(int count) {
  return std::string(static_cast<std::size_t>(count), '.');
}

// A statement run on a fresh console, with the whole screen output it must give.
struct ScreenCase {
  const char* name;
  std::function<void(Console&)> write;
  std::string screen;
};

// A new fake and a new console for each case keep the column, which the console carries from one
// write to the next, from leaking between cases. The kind is set before the console is built, so
// the console cannot have seen another one.
void expect_screens(const std::vector<ScreenCase>& cases,
                    ScreenKind kind = ScreenKind::kNotTerminal) {
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsoleIo io;
    io.set_screen_kind(kind);
    Console console(io);
    c.write(console);
    EXPECT_EQ(io.output(), c.screen);
  }
}

// Every case ends with a "|" written joined, which shows where the next item starts.
TEST(ConsoleScreen, FitRuleAndColumnEighty) {
  const std::string ten = "0123456789";
  // Two different letters make a lost or misplaced part visible. Cut at 80, the first row is 50
  // a's and 30 b's, and the second is the remaining 20 b's.
  const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
  // The dots go out raw, so the fit rule cannot move them and the item really starts at `column`.
  // The returned lambda holds copies, because it runs later, inside expect_screens.
  auto at = [](int column, std::function<void(Console&)> write) {
    return [column, write](Console& console) {
      console.write_raw(dots(column));
      write(console);
      console.write_item(kScreen, "|", Ending::kJoined);
    };
  };
  auto text = [](std::string item, Ending ending) {
    return [item, ending](Console& console) { console.write_item(kScreen, item, ending); };
  };
  // Reaching column 80 writes nothing by itself; the line end waits for what comes next. So 70 +
  // 10 fills the row and the "|" brings the line end, while 70 + 11 = 81 moves the whole item down
  // first. A line end asked for at column 80 is that same single one, not a second, and a carriage
  // return there cancels the wait. An item longer than 80 starts on a fresh line and is then cut
  // at 80.
  expect_screens({
      {"exactly the width left", at(70, text(ten, Ending::kJoined)), dots(70) + ten + "\n|"},
      {"one more than the width left", at(70, text(ten + "x", Ending::kJoined)),
       dots(70) + "\n" + ten + "x|"},
      {"longer than 80 from column 0", at(0, text(hundred, Ending::kJoined)),
       hundred.substr(0, 80) + "\n" + hundred.substr(80) + "|"},
      {"longer than 80 from column 5", at(5, text(hundred, Ending::kJoined)),
       dots(5) + "\n" + hundred.substr(0, 80) + "\n" + hundred.substr(80) + "|"},
      {"a line end due at column 80", at(70, text(ten, Ending::kLineEnd)), dots(70) + ten + "\n|"},
      {"an empty line at column 80", at(80, text("", Ending::kLineEnd)), dots(80) + "\n|"},
      {"a printable byte due at column 80", at(80, text("x", Ending::kJoined)), dots(80) + "\nx|"},
      {"an empty item at column 80", at(80, text("", Ending::kJoined)), dots(80) + "\n|"},
      {"an empty line", at(0, text("", Ending::kLineEnd)), "\n|"},
      {"integer items",
       at(0,
          [](Console& console) {
            // A number carries a blank after it and, unless it is negative, a blank in the place
            // of its sign: " 53 ", "-1 ", " 0 ", " .5 ". A fraction below one has no leading zero.
            // The fit rule counts these blanks, so 53 takes four columns and no longer fits at
            // column 77.
            console.write_item(kScreen, 53, Ending::kJoined);
            console.write_item(kScreen, -1, Ending::kJoined);
            console.write_item(kScreen, 0, Ending::kJoined);
            console.write_item(kScreen, 0.5, Ending::kJoined);
          }),
       " 53 -1  0  .5 |"},
      {"a number item counts its blanks",
       at(77, [](Console& console) { console.write_item(kScreen, 53, Ending::kJoined); }),
       dots(77) + "\n 53 |"},
      {"raw text has no fit rule", at(78, [](Console& console) { console.write_raw("*Break*"); }),
       dots(78) + "*B\nreak*|"},
      {"a carriage return goes to column 0",
       at(0, text(std::string(80, 'x') + "\r", Ending::kJoined)), std::string(80, 'x') + "\r|"},
      {"other control bytes take no column", at(75, text("\a\t\x1b", Ending::kJoined)),
       dots(75) + "\a\t\x1b|"},
      {"bytes above 127 take a column", at(79, text("\xe9", Ending::kJoined)),
       dots(79) + "\xe9\n|"},
  });
}

// At a terminal a text's control characters are shown by stand-ins and the columns are what the
// screen shows: cells, a wide character taking two and a combining mark none. The console's
// own line ends stay what they are.
TEST(ConsoleScreen, AtATerminalShowsStandInsAndCountsCells) {
  const std::string hostile = "\x1b]0;PWNED\a\x1b[31m";
  // One character of three bytes in UTF-8 and two cells, so that counting bytes, characters or
  // cells gives three different columns.
  const std::string wide = "\xe4\xb8\x80";
  auto at = [](int column, std::string item, Ending ending = Ending::kJoined) {
    return [column, item, ending](Console& console) {
      console.write_raw(dots(column));
      console.write_item(kScreen, item, ending);
      console.write_item(kScreen, "|", Ending::kJoined);
    };
  };
  // These texts hold nothing but ASCII, so both terminal kinds must show them alike and the list
  // runs once for each. In the zone case "^[" counts as two columns, which leaves 12 blanks up to
  // column 14.
  const std::vector<ScreenCase> both = {
      {"a hostile card line", at(0, hostile, Ending::kLineEnd), "^[]0;PWNED^G^[[31m\n|"},
      {"line ends and tabs of a text", at(0, "a\r\nb\tc"), "a^M^Jb^Ic|"},
      {"a stand-in counts its characters", at(62, hostile), dots(62) + "^[]0;PWNED^G^[[31m\n|"},
      {"a stand-in past column 80 goes on at the next line",
       [](Console& console) {
         console.write_raw(dots(79));
         console.write_raw("\x1b");
       },
       dots(79) + "^\n["},
      {"a zone after a stand-in", at(0, "\x1b", Ending::kZoned), "^[" + std::string(12, ' ') + "|"},
  };
  expect_screens(both, ScreenKind::kTerminal);
  expect_screens(both, ScreenKind::kUtf8Terminal);
  // These results need a UTF-8 terminal. Five accented letters fill columns 75 to 79, though their
  // ten bytes would not fit; four wide characters need 8 cells and so move down from column 74.
  // "<U+202E>" is 8 cells, which fits at 72 and not at 73. Bytes that form no UTF-8 character are
  // shown as the PC character set has them.
  expect_screens(
      {
          {"a letter of two bytes takes one column",
           at(75, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"),
           dots(75) + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n|"},
          {"wide characters take two", at(74, wide + wide + wide + wide),
           dots(74) + "\n" + wide + wide + wide + wide + "|"},
          {"a wide character due at column 79 starts the next line",
           [&wide](Console& console) {
             console.write_raw(dots(79));
             console.write_raw(wide);
           },
           dots(79) + "\n" + wide},
          {"a combining mark takes no column", at(79, "e\xcc\x81", Ending::kLineEnd),
           dots(79) + "e\xcc\x81\n|"},
          {"PC character set bytes", at(0, "\x82t\xe9"), "\xc3\xa9t\xce\x98|"},
          {"a format character's stand-in fits as its cells", at(72, "\xe2\x80\xae"),
           dots(72) + "<U+202E>\n|"},
          {"one cell less and it starts the next line", at(73, "\xe2\x80\xae"),
           dots(73) + "\n<U+202E>|"},
          {"a format character's stand-in past column 80 goes on at the next line",
           [](Console& console) {
             console.write_raw(dots(77));
             console.write_raw("\xe2\x80\x8b|");
           },
           dots(77) + "<U+\n200B>|"},
      },
      ScreenKind::kUtf8Terminal);
  // Elsewhere the bytes are written as they are and counted as before.
  expect_screens({
      {"a hostile card line kept", at(0, hostile, Ending::kLineEnd), hostile + "\n|"},
      {"letters of two bytes count their bytes", at(75, "\xc3\xa9\xc3\xa9\xc3\xa9"),
       dots(75) + "\n\xc3\xa9\xc3\xa9\xc3\xa9|"},
  });
}

// Zones are 14 columns wide and a zoned item moves on to the next zone's start, so an item that
// ends exactly on a start gets a whole zone of blanks. On the screen the last start reached this
// way is 56: column 55 gets one blank, while an item ending at 56 or later gets a line end
// instead.
TEST(ConsoleScreen, ZonedEnding) {
  auto zoned_at = [](int column, std::string item) {
    return [column, item](Console& console) {
      console.write_raw(dots(column));
      console.write_item(kScreen, item, Ending::kZoned);
      console.write_item(kScreen, "|", Ending::kJoined);
    };
  };
  expect_screens({
      {"after 12 characters", zoned_at(0, "File Name = "), "File Name =   |"},
      {"after 9 characters", zoned_at(0, "Number = "), "Number =      |"},
      {"at a zone start", zoned_at(0, ""), std::string(14, ' ') + "|"},
      {"after 14 characters", zoned_at(0, "ABCDEFGHIJKLMN"),
       "ABCDEFGHIJKLMN" + std::string(14, ' ') + "|"},
      {"last zone with room after it", zoned_at(42, ""), dots(42) + std::string(14, ' ') + "|"},
      {"one blank to column 56", zoned_at(50, "abcde"), dots(50) + "abcde |"},
      {"at column 56", zoned_at(56, ""), dots(56) + "\n|"},
      {"at column 69", zoned_at(60, "123456789"), dots(60) + "123456789\n|"},
      {"at column 80", zoned_at(70, "0123456789"), dots(70) + "0123456789\n|"},
      {"zones in a row",
       [](Console& console) {
         // The items start at columns 0, 14, 28, 42 and 56. The fifth ends at 57, beyond the last
         // start, so its zoned ending closes the line and "|" stands on the next.
         for (const char* item : {"a", "b", "c", "d", "e"}) {
           console.write_item(kScreen, item, Ending::kZoned);
         }
         console.write_item(kScreen, "|", Ending::kJoined);
       },
       "a             b             c             d             e\n|"},
  });
}

// The answers that plain mode shows again are texts like any other.
TEST(ConsoleQuestion, AnEchoedAnswerIsShownSafely) {
  FakeConsoleIo io("\x1b[2J\n");
  io.set_screen_kind(ScreenKind::kTerminal);
  Console console(io);
  // Only the echo is made safe. The caller gets the bytes as they were typed, so a name or a text
  // is not altered by the way it is shown.
  EXPECT_EQ(console.ask_text("Name: ", false), "\x1b[2J");
  EXPECT_EQ(io.output(), "Name: ^[[2J\n");
}

TEST(ConsoleScreen, ClearScreen) {
  auto clear_after = [](std::string before) {
    return [before](Console& console) {
      console.write_raw(before);
      console.clear_screen();
      // The column is 0 again: a text of the whole width stays on the first line.
      console.write_item(kScreen, std::string(80, 'x'), Ending::kLineEnd);
    };
  };
  // If the column were still 75 after the form feed, the fit rule would put a line end before the
  // 80 x's; its absence from the expected text is the proof of the reset.
  expect_screens({
      {"form feed alone", clear_after(dots(75)), dots(75) + "\f" + std::string(80, 'x') + "\n"},
      {"at column 0", clear_after("a\n"), "a\n\f" + std::string(80, 'x') + "\n"},
  });
  FakeConsoleIo io;
  // This setting alone switches clear_screen from a form feed to the two sequences that take the
  // cursor home and erase the screen. They are the console's own bytes and reach the screen
  // unchanged.
  io.set_screen_is_terminal(true);
  Console console(io);
  clear_after("abc")(console);
  EXPECT_EQ(io.output(), "abc\x1b[H\x1b[2J" + std::string(80, 'x') + "\n");
}

// The bytes of a file written on channel 2 by `write` and closed.
std::string file_written(const std::function<void(Console&)>& write) {
  TempFolder folder;
  FakeConsoleIo io;
  Console console(io);
  console.files.open(folder.file("out.txt"), FileMode::kOutput, 2);
  write(console);
  // The file must be closed before it is read, because a written line may still be held in memory
  // until then.
  console.files.close(2);
  // Writing to a channel must leave no trace on the screen.
  EXPECT_EQ(io.output(), "");
  return folder.read("out.txt");
}

// Files follow the zones but not the screen's width: no wrapping at 80, no line end after column
// 56, and CR LF instead of a single line feed.
TEST(ConsoleFile, ItemsZonesAndLineEnds) {
  struct Case {
    const char* name;
    std::function<void(Console&)> write;
    std::string file;
  };
  auto items = [](std::vector<std::pair<std::string, Ending>> list) {
    return [list](Console& console) {
      for (const auto& [item, ending] : list) console.write_item(2, item, ending);
    };
  };
  const std::string long_line(100, 'w');
  // The blanks follow from the column modulo 14: 100 characters need 12 to reach 112, and 60 need
  // 10 to reach 70. A carriage return restarts the count, so "abc\rde" stands at 2 and gets 12
  // blanks. A line feed alone does not, so "ab\ncd" stands at 4 and gets 10.
  const Case cases[] = {
      {"one empty line", items({{"", Ending::kLineEnd}}), "\r\n"},
      {"14 characters zoned", items({{"ABCDEFGHIJKLMN", Ending::kZoned}, {"|", Ending::kLineEnd}}),
       "ABCDEFGHIJKLMN" + std::string(14, ' ') + "|\r\n"},
      {"the two header zones",
       items({{"File Name = ", Ending::kZoned},
              {"GAME1.DEK", Ending::kLineEnd},
              {"Number = ", Ending::kZoned},
              {" 1 ", Ending::kLineEnd}}),
       "File Name =   GAME1.DEK\r\nNumber = " + std::string(5, ' ') + " 1 \r\n"},
      {"no line width", items({{long_line, Ending::kZoned}, {long_line, Ending::kLineEnd}}),
       long_line + std::string(12, ' ') + long_line + "\r\n"},
      {"late zones stay on the line", items({{dots(60), Ending::kZoned}, {"|", Ending::kLineEnd}}),
       dots(60) + std::string(10, ' ') + "|\r\n"},
      {"a carriage return sets column 0",
       items({{"abc\rde", Ending::kZoned}, {"|", Ending::kJoined}}),
       "abc\rde" + std::string(12, ' ') + "|"},
      {"a line feed leaves the column", items({{"ab\ncd", Ending::kZoned}, {"|", Ending::kJoined}}),
       "ab\ncd" + std::string(10, ' ') + "|"},
      {"a line end starts the next zones at 0",
       items({{"abc", Ending::kLineEnd}, {"x", Ending::kZoned}, {"|", Ending::kJoined}}),
       "abc\r\nx" + std::string(13, ' ') + "|"},
      {"number items",
       [](Console& console) {
         // " 53 " and "-1 " take 4 + 3 = 7 columns, so seven blanks complete the zone. The literal
         // 1.0 matters: with 1 / 3 the division would be done in integers and give 0.
         console.write_item(2, 53, Ending::kJoined);
         console.write_item(2, -1, Ending::kZoned);
         console.write_item(2, 1.0 / 3, Ending::kLineEnd);
       },
       " 53 -1 " + std::string(7, ' ') + " .3333333333333333 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file_written(c.write), c.file);
  }
}

TEST(ConsoleFile, PositionFieldsOfEveryWidthAreRightAlignedInThreeColumns) {
  // Starting from a text that is not empty shows that the field is appended and what was there is
  // kept.
  std::string text = "|";
  // A field is padded to three columns and followed by a blank; a longer number is written whole,
  // never cut. The smallest int is spelled as a difference because 2147483648 does not fit an int,
  // and its negation would have a wider type than the rest of the list.
  for (int position : {201, 362, 7, -5, 42, 99, 100, 999, 1000, -123, -2147483647 - 1}) {
    append_position_field(text, position);
  }
  EXPECT_EQ(text, "|201 362   7  -5  42  99 100 999 1000 -123 -2147483648 ");
}

// The writes alternate so that a shared column would show. The file's "ab" gets 12 blanks although
// the screen stands at 70, and the screen's ten digits still fit at 70 after the file has moved on
// to 14.
TEST(ConsoleFile, ScreenAndFileKeepTheirOwnColumns) {
  TempFolder folder;
  FakeConsoleIo io;
  Console console(io);
  console.files.open(folder.file("out.txt"), FileMode::kOutput, 1);
  console.write_item(kScreen, dots(70), Ending::kJoined);
  console.write_item(1, "ab", Ending::kZoned);
  console.write_item(kScreen, "0123456789", Ending::kJoined);
  console.write_item(1, "|", Ending::kLineEnd);
  console.write_item(kScreen, "x", Ending::kLineEnd);
  console.files.close(1);
  EXPECT_EQ(io.output(), dots(70) + "0123456789\nx\n");
  EXPECT_EQ(folder.read("out.txt"), "ab" + std::string(12, ' ') + "|\r\n");
}

// A question asked on a fresh console, with the whole screen it must give and its result.
struct QuestionCase {
  const char* name;
  std::string prompt;
  // True puts "? " after the prompt, which then counts towards the column where typing starts.
  bool question_mark;
  std::string input;
  std::string screen;
  // What the caller gets once outer blanks and enclosing quotes are gone; `screen` shows the
  // answer as it was typed.
  std::string result;
};

TEST(ConsoleQuestion, AskText) {
  const std::string fifty(50, 'p');
  const std::string ninety(90, 'p');
  // A comma outside quotes, or text after a closing quote, refuses the whole answer: an empty line
  // and "Redo from start" follow, then the prompt again, as often as needed. In the tab case 75 +
  // 2 + 3 = 80 columns are used, so the Enter adds just one line end; counted tabs would have
  // wrapped the answer.
  const QuestionCase cases[] = {
      {"blanks around dropped", "Name: ", false, "   deck1   \n", "Name:    deck1   \n", "deck1"},
      {"question mark", "Name", true, "GAME1.DEK\n", "Name? GAME1.DEK\n", "GAME1.DEK"},
      {"empty answer", "Name: ", false, "\n", "Name: \n", ""},
      {"blanks only", "Name: ", false, "    \n", "Name:     \n", ""},
      {"two double quotes", "Name: ", false, "\"\"\n", "Name: \"\"\n", ""},
      {"quoted comma", "Name: ", false, "\"a,b\"\n", "Name: \"a,b\"\n", "a,b"},
      {"comma refused", "Name: ", false, "DECK,1\n ok \n",
       "Name: DECK,1\n\nRedo from start\nName:  ok \n", "ok"},
      {"refused twice", "Q? ", false, "a,\n\"x\"y\nz\n",
       "Q? a,\n\nRedo from start\nQ? \"x\"y\n\nRedo from start\nQ? z\n", "z"},
      {"answer wraps at column 80", fifty, false, std::string(40, 'a') + "\n",
       fifty + std::string(30, 'a') + "\n" + std::string(10, 'a') + "\n", std::string(40, 'a')},
      {"answer ends at column 80", fifty, false, std::string(30, 'a') + "\n",
       fifty + std::string(30, 'a') + "\n", std::string(30, 'a')},
      {"tabs take no column", std::string(75, 'p'), false, "ab\t\t\t\t\tcde\n",
       std::string(75, 'p') + "ab\t\t\t\t\tcde\n", "ab\t\t\t\t\tcde"},
      {"prompt wraps, no fit rule", ninety, false, "x\n",
       ninety.substr(0, 80) + "\n" + ninety.substr(80) + "x\n", "x"},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsoleIo io(c.input);
    Console console(io);
    EXPECT_EQ(console.ask_text(c.prompt, c.question_mark), c.result);
    EXPECT_EQ(io.output(), c.screen);
  }
}

TEST(ConsoleQuestion, AskNumber) {
  struct Case {
    const char* name;
    std::string input;
    std::string screen;
    double result;
  };
  // An empty answer counts as 0 and is not refused. A number too large for a double gets the extra
  // word "Overflow" before the usual request to type again.
  const Case cases[] = {
      {"blanks around", "  -12.5  \n", "N:   -12.5  \n", -12.5},
      {"exponent", "1e3\n", "N: 1e3\n", 1000},
      {"empty answer", "\n", "N: \n", 0},
      {"comma refused", "1,5\n7\n", "N: 1,5\n\nRedo from start\nN: 7\n", 7},
      {"letters refused", "abc\n12x\n-3\n",
       "N: abc\n\nRedo from start\nN: 12x\n\nRedo from start\nN: -3\n", -3},
      {"overflow", "1e999\n2\n", "N: 1e999\n\nOverflow\nRedo from start\nN: 2\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsoleIo io(c.input);
    Console console(io);
    // Exact comparison is right here, since each expected value has an exact double.
    EXPECT_EQ(console.ask_number("N: ", false), c.result);
    EXPECT_EQ(io.output(), c.screen);
  }
}

TEST(ConsoleQuestion, GivesTheAnswerColumnToTheReader) {
  FakeConsoleIo io("a\nb\n1\n");
  Console console(io);
  console.ask_text("Name: ", false);
  console.ask_text(std::string(85, 'p'), true);
  console.ask_number("", false);
  // "Name: " ends at column 6. The second prompt is 85 + 2 = 87 characters with its "? ", which
  // wraps to column 7. An empty prompt leaves 0, which also shows that each echoed answer ended
  // its line.
  EXPECT_EQ(io.answer_columns(), (std::vector<int>{6, 7, 0}));
}

TEST(ConsoleQuestion, TerminalShowsTheAnswerItself) {
  FakeConsoleIo io("typed by the user\n");
  // With the echo off, the answer and its line end belong to the terminal and so are missing from
  // io.output(), but the console still has to account for them in its column.
  io.set_echo_answers(false);
  Console console(io);
  EXPECT_EQ(console.ask_text("Name: ", false), "typed by the user");
  // Enter took the cursor to the start of the next line: a whole-width text fits there.
  console.write_line(std::string(80, 'x'));
  EXPECT_EQ(io.output(), "Name: " + std::string(80, 'x') + "\n");
}

// How a stopping statement ended: the exit status, or -1 when it did not stop.
template <typename Action>
int stop_status(Action action) {
  // Only Stop is caught. An Error that escapes the action is not taken for a stop and fails the
  // test.
  try {
    action();
  } catch (const Stop& stop) {
    return stop.status;
  }
  return -1;
}

// Input that runs out is handled like Ctrl-C: "*Break*" after the prompt, the return line, one
// wait for a key and status 1. A refused answer before it changes nothing, as the question is
// simply asked again and then finds no input.
TEST(ConsoleStop, BreakAndEndOfInput) {
  struct Case {
    const char* name;
    std::string input;
    bool number;
    bool break_after;  // a break (Ctrl-C) comes after the input's answers
    std::string screen;
  };
  const Case cases[] = {
      {"end of input at once", "", false, false, "Name: *Break*\n" + kReturnLine},
      {"end of input after a refusal", "a,b\n", false, false,
       "Name: a,b\n\nRedo from start\nName: *Break*\n" + kReturnLine},
      {"end of input at a number", "x\n", true, false,
       "Name: x\n\nRedo from start\nName: *Break*\n" + kReturnLine},
      {"break with nothing typed", "", false, true, "Name: *Break*\n" + kReturnLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    FakeConsoleIo io(c.input);
    if (c.break_after) io.break_next();
    Console console(io);
    console.files.open(folder.file("open.txt"), FileMode::kOutput, 3);
    // Left unclosed on purpose, so that the stop itself has to save the line.
    console.write_item(3, "pending", Ending::kLineEnd);
    int status = stop_status([&] {
      if (c.number) {
        console.ask_number("Name: ", false);
      } else {
        console.ask_text("Name: ", false);
      }
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(io.output(), c.screen);
    EXPECT_EQ(io.key_waits(), 1);
    // The stop closed the file and wrote out what it held.
    EXPECT_FALSE(console.files.is_open(3));
    EXPECT_EQ(folder.read("open.txt"), "pending\r\n");
  }
}

TEST(ConsoleStop, BreakStandsAfterWhatTheTerminalShowed) {
  struct Case {
    const char* name;
    std::string typed;
    std::string screen;
  };
  const std::string seventy(70, 'p');
  // The typed text is not in io.output(), yet it moves the column. 70 + 3 leaves exactly the seven
  // columns that "*Break*" needs; 70 + 10 = 80 calls for a line end first; 70 + 13 has already
  // wrapped to column 3, where there is room again.
  const Case cases[] = {
      {"room for it", "abc", seventy + "*Break*\n" + kReturnLine},
      {"typed up to column 80", "0123456789", seventy + "\n*Break*\n" + kReturnLine},
      {"typed past column 80", "0123456789abc", seventy + "*Break*\n" + kReturnLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsoleIo io;
    io.set_echo_answers(false);
    io.break_next(c.typed);
    Console console(io);
    EXPECT_EQ(stop_status([&] { console.ask_text(seventy, false); }), 1);
    EXPECT_EQ(io.output(), c.screen);
  }
  // At a UTF-8 terminal the editor counts cells: 37 wide characters (111 bytes) end at column
  // 74, and "*Break*" runs past column 80.
  FakeConsoleIo io;
  io.set_echo_answers(false);
  io.set_screen_kind(ScreenKind::kUtf8Terminal);
  std::string wide;
  for (int i = 0; i < 37; ++i) wide += "\xe4\xb8\x80";
  io.break_next(wide);
  Console console(io);
  EXPECT_EQ(stop_status([&] { console.ask_text("", false); }), 1);
  // From column 74 six characters reach column 80 and the last "*" goes to the next row. Had the
  // bytes been counted, the column would be 111 - 80 = 31 and the word would stay in one piece.
  EXPECT_EQ(io.output(), "*Break\n*\n" + kReturnLine);
}

// The line that the words of a table entry make on standard error.
std::string words(const NumberedError& entry) {
  return std::string(entry.words) + "\n";
}

// report_unrecoverable shows the error's number and returns, so the program goes on; the two stop
// functions throw Stop with status 1 after the return line and a key wait. A report and a stop
// with a message both send the error's words to standard error, while stop_after_report tells
// nothing more, as the report has done so.
TEST(ConsoleStop, ReportsAndStops) {
  struct Case {
    const char* name;
    std::function<void(Console&)> action;
    int status;
    std::string screen;
    int key_waits;
    std::string told;  // on standard error
  };
  const Case cases[] = {
      {"report line only", [](Console& console) { console.report_unrecoverable(Error(61)); }, -1,
       "Unrecoverable error-- 61 \n", 0, words(kDiskFull)},
      {"report line after text, fit rule per item",
       [](Console& console) {
         // The 21 characters of "Unrecoverable error--" do not fit in the ten columns left, so
         // they move down as one item.
         console.write_raw(dots(70));
         console.report_unrecoverable(Error(53));
       },
       -1, dots(70) + "\nUnrecoverable error-- 53 \n", 0, words(kFileNotFound)},
      {"number joined at the line's end",
       [](Console& console) {
         // Text and number are two items for the fit rule: 57 + 21 = 78 fits, but " 5 " would end
         // at 81 and goes to the next line alone.
         console.write_raw(dots(57));
         console.report_unrecoverable(Error(5));
       },
       -1, dots(57) + "Unrecoverable error--\n 5 \n", 0, words(kIllegalFunctionCall)},
      {"report, then stop",
       [](Console& console) {
         console.report_unrecoverable(Error(61));
         console.stop_after_report();
       },
       1, "Unrecoverable error-- 61 \n" + kReturnLine, 1, words(kDiskFull)},
      {"stop after a report that left the line open",
       [](Console& console) {
         // The return line must start at column 0, so an open line is ended first; after a
         // finished report no extra line end appears.
         console.write_raw("abc");
         console.stop_after_report();
       },
       1, "abc\n" + kReturnLine, 1, ""},
      {"stop with a message", [](Console& console) { console.stop_with_message(Error(61)); }, 1,
       "Disk full\n" + kReturnLine, 1, words(kDiskFull)},
      {"stop with a message on a new line",
       [](Console& console) {
         console.write_raw("abc");
         console.stop_with_message(Error(76));
       },
       1, "abc\nPath not found\n" + kReturnLine, 1, words(kPathNotFound)},
      {"stop with a message at column 80",
       [](Console& console) {
         console.write_raw(dots(80));
         console.stop_with_message(Error(53));
       },
       1, dots(80) + "\nFile not found\n" + kReturnLine, 1, words(kFileNotFound)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeConsoleIo io;
    Console console(io);
    EXPECT_EQ(stop_status([&] { c.action(console); }), c.status);
    EXPECT_EQ(io.output(), c.screen);
    EXPECT_EQ(io.key_waits(), c.key_waits);
    EXPECT_EQ(io.told(), c.told);
  }
}

// A normal end closes the files like a stop does, but shows no return line and waits for no key.
TEST(ConsoleEnd, ClosesFilesAndWritesOutTheScreen) {
  TempFolder folder;
  FakeConsoleIo io;
  Console console(io);
  console.files.open(folder.file("a.txt"), FileMode::kOutput, 1);
  console.files.open(folder.file("b.txt"), FileMode::kOutput, 2);
  console.write_item(1, "one", Ending::kLineEnd);
  console.write_item(2, "", Ending::kLineEnd);
  console.write_line("Bye");
  console.end_program();
  EXPECT_EQ(io.output(), "Bye\n");
  EXPECT_EQ(io.key_waits(), 0);
  EXPECT_FALSE(console.files.is_open(1));
  EXPECT_FALSE(console.files.is_open(2));
  EXPECT_EQ(folder.read("a.txt"), "one\r\n");
  EXPECT_EQ(folder.read("b.txt"), "\r\n");
}

TEST(ConsoleEnd, AFileThatCannotBeWrittenOutIsANumberedError) {
  FakeConsoleIo io;
  Console console(io);
  // On Linux, writes to this device fail as if the disk were full. write_item stands outside the
  // try block and must still succeed, because the line is only held; the failure surfaces when
  // end_program writes it out.
  console.files.open("/dev/full", FileMode::kOutput, 2);
  console.write_item(2, "lost", Ending::kLineEnd);
  int code = 0;
  try {
    console.end_program();
  } catch (const Error& e) {
    code = e.code();
  }
  EXPECT_EQ(code, kDiskFull);
  // The error is thrown to the caller and not reported here, so the screen stays empty.
  EXPECT_EQ(io.output(), "");
}

TEST(ConsoleAnswer, AnswerIsComparesTheWholeUpperCasedAnswer) {
  struct Case {
    std::string answer;
    std::string letter;
    bool matches;
  };
  // The answer is upper-cased and then compared whole, so neither "yes" nor a "y" with blanks
  // matches "Y". The last pair differs by 32, as a small and a capital letter do, but lies outside
  // a to z and so must not match.
  const Case cases[] = {
      {"y", "Y", true},    {"Y", "Y", true},    {"n", "N", true},    {"y", "N", false},
      {" y ", "Y", false}, {"yes", "Y", false}, {"Yes", "N", false}, {"Y.", "Y", false},
      {"YY", "Y", false},  {"", "Y", false},    {"b", "B", true},    {"\xf9", "\xd9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.answer + "' against " + c.letter);
    EXPECT_EQ(answer_is(c.answer, c.letter), c.matches);
  }
  // A question drops the blanks around an unquoted answer first, so ' y ' typed is a yes.
  FakeConsoleIo io(" y \n");
  Console console(io);
  EXPECT_TRUE(answer_is(console.ask_text("Q: ", false), "Y"));
}

TEST(ConsoleAnswer, UpperCaseChangesOnlyTheLettersAToZ) {
  std::string every_byte;
  std::string expected;
  // Every byte value but zero is tried, so that a conversion depending on the locale would show up
  // in the bytes above 127.
  for (int byte = 1; byte < 256; ++byte) {
    every_byte += static_cast<char>(byte);
    expected += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
  }
  EXPECT_EQ(upper_case(every_byte), expected);
  // The characters just outside the two letter ranges, ` and { around a to z and @ and [ around A
  // to Z, catch a range that is one too wide.
  EXPECT_EQ(upper_case("deck1.dek, `a{z}@[Z]"), "DECK1.DEK, `A{Z}@[Z]");
}

}  // namespace
}  // namespace tk
