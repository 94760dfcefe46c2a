// The text files on disk: the line readers' rules and the fast deck file test held against
// reading line by line, the channels' modes and errors, the written bytes and columns, appending
// at an end mark, and failures to write.

#include "common/console/text_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/error_of.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::error_of;
using testing::TempFolder;

// Every line of `path`, read the way the deck file readers read: ask, then read.
std::vector<std::string> read_all_lines(const std::string& path) {
  // Asking before each read matters: read_line raises 62 past the end, so the loop stops on the
  // answer of at_end_of_file and not on an error.
  TextFiles files;
  files.open(path, FileMode::kInput, 1);
  std::vector<std::string> lines;
  while (!files.at_end_of_file(1)) lines.push_back(files.read_line(1));
  // One read more than the file has lines must raise, whether the text ended at the last byte or
  // at a Ctrl-Z. This checks the end rule for each case that goes through this helper.
  EXPECT_EQ(error_of([&] { files.read_line(1); }), kInputPastEndOfFile);
  files.close(1);
  return lines;
}

// One input file and the lines that reading it must give. The bytes are a std::string because some
// cases hold NUL bytes, which would cut a plain C string short.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// Lines of 32767 bytes and one shorter last line, each ending in CR LF, that fill exactly `size`
// bytes: with `size` one past the read buffer, the last CR is the buffer's last byte.
ReadCase longest_lines_filling(std::size_t size) {
  // The name stays empty because the callers take only the bytes and the lines from the result.
  ReadCase filled{"", "", {}};
  // A full line takes 32767 + 2 = 32769 bytes, and 2 bytes are kept back for the last line's CR
  // LF, so `size` must be at least 2. For 16385 this gives no full line and a last line of 16383
  // bytes, whose CR is at offset 16383. For 81921 it gives two full lines and a last one of 16381.
  std::size_t full = (size - 2) / 32769;
  for (std::size_t i = 0; i < full; ++i) filled.lines.push_back(std::string(32767, 'x'));
  filled.lines.push_back(std::string(size - 2 - full * 32769, 'y'));
  for (const std::string& line : filled.lines) filled.bytes += line + "\r\n";
  return filled;
}

// Each case is a whole file read from disk. The plain cases fix what ends a line and what is
// dropped, and the built ones put a line end, a long line or a Ctrl-Z against the end of a read,
// where the reader has to carry its state over to the next buffer.
TEST(TextFilesTest, ReadLineSplitsLinesByTheReaderRules) {
  const std::string x(32767, 'x');
  const std::string a(21000, 'a');
  // One byte more than the first read holds, so the CR falls at offset 16383, the last of the
  // first buffer, and its LF comes only with the next read. A reader that took the CR as a lone
  // line end would report an extra empty line.
  const ReadCase split_cr_lf = longest_lines_filling(kFirstReadSize + 1);
  // Exactly 16384 bytes, ending in a complete CR LF, so whatever a case adds after it is the first
  // byte of the second buffer.
  const ReadCase one_buffer = longest_lines_filling(kFirstReadSize);
  // The second buffer is four times the first.
  const ReadCase split_at_second = longest_lines_filling(5 * kFirstReadSize + 1);
  // One pass is enough here: 21000 + 2 = 21002 bytes already exceed 16384. The first line
  // therefore starts in the first buffer and ends in the second, and must come back in one piece.
  std::string a_lines;
  std::vector<std::string> a_list;
  while (a_lines.size() < kFirstReadSize) {
    a_lines += a + "\r\n";
    a_list.push_back(a);
  }
  a_list.push_back(std::string(5000, 'b'));
  // Takes the list by value, so the expected lines of the shared ReadCase stay as they are.
  auto with = [](std::vector<std::string> lines, const std::string& last) {
    lines.push_back(last);
    return lines;
  };
  // Some literals are split right after \x1a because a hex escape takes in every hex digit that
  // follows it: "\x1a" joined to "ef" in one literal would be a single, different escape.
  const std::vector<ReadCase> cases = {
      {"empty file", "", {}},
      {"one empty line", "\r\n", {""}},
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone", "ab\rcd\r", {"ab", "cd"}},
      {"LF alone", "ab\ncd\n", {"ab", "cd"}},
      {"CR CR LF", "ab\r\r\ncd", {"ab", "", "cd"}},
      {"LF then CR", "ab\n\rcd", {"ab", "", "cd"}},
      {"NUL bytes dropped", std::string("a\0b\r\n\0\r\n", 8), {"ab", ""}},
      {"Ctrl-Z mid-line ends the file",
       "ab\r\ncd\x1a"
       "ef\r\ngh\r\n",
       {"ab", "cd"}},
      {"Ctrl-Z after the last line end", "ab\r\n\x1a", {"ab"}},
      {"Ctrl-Z first",
       "\x1a"
       "ab\r\n",
       {}},
      {"last line without a line end", "ab\r\ncd", {"ab", "cd"}},
      {"other control bytes and high bytes stay in the line",
       "a\tb\x01\x0c\x19\x1b\x1f\x9a\xff c\r\n\x19\x1b\r\n",
       {"a\tb\x01\x0c\x19\x1b\x1f\x9a\xff c", "\x19\x1b"}},
      {"line longer than 255", std::string(300, 'q') + "\r\n", {std::string(300, 'q')}},
      // The CR is the last byte of the first buffer and its LF the first of the next.
      {"CR LF split across buffers", split_cr_lf.bytes + "end", with(split_cr_lf.lines, "end")},
      {"CR LF split across the second and third buffers", split_at_second.bytes + "end",
       with(split_at_second.lines, "end")},
      {"longest line", x, {x}},
      {"line across buffers", a_lines + std::string(5000, 'b'), a_list},
      {"Ctrl-Z first in the next buffer",
       one_buffer.bytes + "\x1a"
                          "junk\r\n",
       one_buffer.lines},
  };
  // Every case gets a folder of its own, so no file is left over from the case before it.
  for (const ReadCase& c : cases) {
    TempFolder folder;
    folder.write("in.txt", c.bytes);
    EXPECT_EQ(read_all_lines(folder.file("in.txt")), c.lines) << c.what;
  }
}

// What reading `path` from its start gives: whether a line holds `text`, every line after it,
// and the error that stopped the reading, if one did.
struct SearchOutcome {
  // Stays false when the search itself raises, because the assignment in search_outcome is then
  // never reached.
  bool found = false;
  // Zero when nothing was raised.
  int error = 0;
  // Holds the lines read before an error, if one came after the search.
  std::vector<std::string> rest;
  bool operator==(const SearchOutcome&) const = default;
};

// Lets the test library print both outcomes in words when a comparison fails.
std::ostream& operator<<(std::ostream& out, const SearchOutcome& outcome) {
  out << "found " << outcome.found << ", error " << outcome.error << ", " << outcome.rest.size()
      << " lines after it:";
  for (const std::string& line : outcome.rest) out << " [" << line << "]";
  return out;
}

// Runs `search` on a freshly opened file and then reads on from where it left the channel.
// Comparing the remaining lines shows that the search stopped exactly after the matching line,
// which the found flag alone would not show.
template <typename Search>
SearchOutcome search_outcome(const std::string& path, Search search) {
  TextFiles files;
  files.open(path, FileMode::kInput, 1);
  SearchOutcome outcome;
  // Search and later reading share one error_of call, so an error in either ends both. If the text
  // is found and a later line is over 32767 bytes, the outcome has found true, the error, and the
  // lines in between.
  outcome.error = error_of([&] {
    outcome.found = search(files);
    while (!files.at_end_of_file(1)) outcome.rest.push_back(files.read_line(1));
  });
  return outcome;
}

SearchOutcome skip_outcome(const std::string& path, std::string_view text) {
  return search_outcome(path,
                        [&](TextFiles& files) { return files.skip_past_line_holding(1, text); });
}

// The same search done a line at a time with read_line.
SearchOutcome line_by_line_outcome(const std::string& path, std::string_view text) {
  // The plain reference for skip_past_line_holding. It looks for the text in the line as read_line
  // returns it, with NUL bytes already dropped, and an overlong line raises on the way, so both
  // searches should stop at the same place with the same error.
  return search_outcome(path, [&](TextFiles& files) {
    while (!files.at_end_of_file(1)) {
      if (files.read_line(1).find(text) != std::string::npos) return true;
    }
    return false;
  });
}

// `size` bytes of short CR LF lines.
std::string filler(std::size_t size) {
  // Builds exactly `size` bytes, so that the caller can place what follows at a chosen offset.
  // Lines take 62 bytes with their CR LF and the last one is shortened to fit: for 16376, 264
  // lines make 16368 bytes and a line of six letters fills the other 8.
  std::string bytes;
  while (bytes.size() + 2 <= size) {
    std::size_t line = std::min<std::size_t>(60, size - bytes.size() - 2);
    bytes += std::string(line, 'f') + "\r\n";
  }
  // Adds nothing, or one LF when a single byte is left, too few for a CR LF: with a size of 63,
  // one line takes 62 bytes and the LF the last.
  bytes += std::string(size - bytes.size(), '\n');
  return bytes;
}

TEST(TextFilesTest, SkipPastLineHoldingStopsAfterTheFirstLineThatHoldsTheText) {
  // The offset where the first buffer ends, 16384. After filler(kEdge - 8) and two letters the
  // text starts at 16378, so six of its bytes lie in the first buffer and two in the next. After
  // filler(kEdge - 10) and one letter its line's CR is at 16383.
  constexpr std::size_t kEdge = kFirstReadSize;
  const std::string nul(1, '\0');
  const std::vector<std::string> next = {"next"};
  struct Case {
    const char* what;
    std::string bytes;
    SearchOutcome outcome;
  };
  // The cases with an overlong line expect found false even where the text is in that very line:
  // the search must raise as read_line would, and not report a match first. "CoTkDeCk" and 32760
  // more bytes make 32768, one over the limit. NUL bytes don't count, so 40000 of them before the
  // text raise nothing.
  const std::vector<Case> cases = {
      {"empty file", "", {false, 0, {}}},
      {"no line holds it", "ab\r\ncd\r\n", {false, 0, {}}},
      {"inside a line", "one\r\nxxCoTkDeCkyy\r\nnext\r\n", {true, 0, next}},
      {"the last line, without a line end", "a\r\nCoTkDeCk", {true, 0, {}}},
      {"split over two lines", "CoTk\r\nDeCk\r\n", {false, 0, {}}},
      {"line feeds only", "one\nCoTkDeCk\nnext\n", {true, 0, next}},
      {"carriage returns only", "one\rCoTkDeCk\rnext", {true, 0, next}},
      {"a NUL inside it is dropped", "CoTk" + nul + "DeCk\r\nnext", {true, 0, next}},
      {"a NUL in an earlier line", "a" + nul + "b\r\nCoTkDeCk\r\nnext", {true, 0, next}},
      {"a NUL after it in its line", "xCoTkDeCk" + nul + "y\r\nnext", {true, 0, next}},
      {"NULs do not count in a line's length",
       std::string(40000, '\0') + "CoTkDeCk\r\nnext",
       {true, 0, next}},
      {"after a Ctrl-Z",
       "a\r\n\x1a"
       "CoTkDeCk\r\n",
       {false, 0, {}}},
      {"a Ctrl-Z ends its line",
       "xCoTkDeCk\x1a"
       "zz\r\nmore",
       {true, 0, {}}},
      {"across the buffer's edge", filler(kEdge - 8) + "xxCoTkDeCk\r\nnext", {true, 0, next}},
      {"its line ends in a CR that is the buffer's last byte",
       filler(kEdge - 10) + "zCoTkDeCk\r\nnext\r\n",
       {true, 0, next}},
      {"first in the next buffer", filler(kEdge) + "CoTkDeCk\r\nnext", {true, 0, next}},
      {"in a line that runs across the edge, after it",
       filler(kEdge - 100) + std::string(200, 'y') + "CoTkDeCk\r\nnext",
       {true, 0, next}},
      {"after a Ctrl-Z in the next buffer",
       filler(kEdge) + "ab\x1a"
                       "CoTkDeCk",
       {false, 0, {}}},
      {"many lines with NULs over several buffers",
       [&] {
         std::string bytes;
         // Each line is five bytes, 200000 in all, while the first two reads take 16384 + 65536 =
         // 81920. The search therefore runs on into a third buffer with NUL bytes to drop in every
         // line.
         for (int i = 0; i < 40000; ++i) bytes += "a" + nul + "b\r\n";
         return bytes + "CoTkDeCk\r\nnext";
       }(),
       {true, 0, next}},
      {"after the longest line", std::string(32767, 'x') + "\r\nCoTkDeCk\r\nnext", {true, 0, next}},
      {"after a line over 32767",
       std::string(32768, 'x') + "\r\nCoTkDeCk\r\nnext",
       {false, kIllegalFunctionCall, {}}},
      {"in a line over 32767",
       "CoTkDeCk" + std::string(32760, 'x') + "\r\nnext",
       {false, kIllegalFunctionCall, {}}},
      {"not reached before a line over 32767",
       std::string(70000, 'x'),
       {false, kIllegalFunctionCall, {}}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("in.txt", c.bytes);
    // Compares the flag, the error and the remaining lines together, so a match that leaves the
    // channel at the wrong line fails too.
    EXPECT_EQ(skip_outcome(folder.file("in.txt"), "CoTkDeCk"), c.outcome) << c.what;
  }
}

TEST(TextFilesTest, SkipPastLineHoldingAgreesWithReadingLineByLine) {
  // Files made of pieces that put the text, the special bytes and long lines at every kind of
  // place against each other and against the buffer's edge.
  const std::vector<std::string> pieces = {"CoTkDeCk",
                                           "CoTk",
                                           "DeCk",
                                           "Co",
                                           "\r\n",
                                           "\r\n",
                                           "\r",
                                           "\n",
                                           std::string(1, '\0'),
                                           "\t",
                                           "x",
                                           "line of text",
                                           filler(500),
                                           std::string(5000, 'y'),
                                           std::string(kFirstReadSize - 3, 'z'),
                                           "\x1a"};
  // A fixed seed makes every run build the same 300 files, so a round number in a failure message
  // is enough to build that file again.
  std::uint32_t state = 12345;
  auto next_random = [&state](std::uint32_t bound) {
    // The unsigned arithmetic wraps at 32 bits, which is well defined. The low bits of such a
    // generator repeat after very few steps, the lowest one simply alternating, so the lowest
    // eight are shifted away before the remainder is taken.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % bound;
  };
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // From 1 to 40 draws. Long pieces can follow each other without a line end, for example two of
    // 16381 bytes and one of 5000, so files with a line over 32767 bytes can turn up and errors
    // are compared as well.
    std::uint32_t count = 1 + next_random(40);
    for (std::uint32_t i = 0; i < count; ++i) {
      // The list holds CR LF twice, which doubles its chance to 2 in 16. A drawn Ctrl-Z is kept
      // one time in four, and a dropped one is not replaced, so a file may have fewer pieces than
      // `count`.
      std::uint32_t pick = next_random(static_cast<std::uint32_t>(pieces.size()));
      // A Ctrl-Z ends everything after it, so it comes seldom.
      if (pieces[pick] == "\x1a" && next_random(4) != 0) continue;
      bytes += pieces[pick];
    }
    TempFolder folder;
    folder.write("in.txt", bytes);
    EXPECT_EQ(skip_outcome(folder.file("in.txt"), "CoTkDeCk"),
              line_by_line_outcome(folder.file("in.txt"), "CoTkDeCk"))
        << "round " << round;
  }
}

TEST(TextFilesTest, AtEndOfFileDoesNotMove) {
  TempFolder folder;
  // The literal is split because "c" is a hex digit and would otherwise become part of the escape.
  // The "c" itself lies behind the end mark and must never be read.
  folder.write("in.txt",
               "a\r\nb\x1a"
               "c");
  TextFiles files;
  files.open(folder.file("in.txt"), FileMode::kInput, 1);
  EXPECT_FALSE(files.at_end_of_file(1));
  // Asked twice on purpose: a test that used up the byte it looks at would lose the "a" of the
  // next read.
  EXPECT_FALSE(files.at_end_of_file(1));
  EXPECT_EQ(files.read_line(1), "a");
  EXPECT_FALSE(files.at_end_of_file(1));
  EXPECT_EQ(files.read_line(1), "b");
  EXPECT_TRUE(files.at_end_of_file(1));
  // The end mark must still be there for the second question, so the test may not step over it.
  EXPECT_TRUE(files.at_end_of_file(1));
}

// All cases run in order on the same three channels: 1 is open for reading, 2 for writing and 3
// stays closed. A failing action must leave the channels as they were, since later cases rely on
// them.
TEST(TextFilesTest, ChannelAndModeErrors) {
  TempFolder folder;
  // One byte over the longest line, so the very first read_line raises.
  folder.write("in.txt", std::string(32768, 'z') + "\r\nok\r\n");
  TextFiles files;
  files.open(folder.file("in.txt"), FileMode::kInput, 1);
  files.open(folder.file("out.txt"), FileMode::kOutput, 2);
  struct Case {
    const char* what;
    std::function<void()> action;
    int code;
  };
  const std::vector<Case> cases = {
      {"line over 32767", [&] { files.read_line(1); }, kIllegalFunctionCall},
      {"reading a written channel", [&] { files.read_line(2); }, kBadFileMode},
      {"end test on a written channel", [&] { files.at_end_of_file(2); }, kBadFileMode},
      {"writing a read channel", [&] { files.write(1, "x"); }, kBadFileMode},
      {"reading a closed channel", [&] { files.read_line(3); }, kBadFileNameOrNumber},
      {"writing a closed channel", [&] { files.write(3, "x"); }, kBadFileNameOrNumber},
      {"channel 0", [&] { files.open(folder.file("a"), FileMode::kOutput, 0); },
       kBadFileNameOrNumber},
      {"channel 4", [&] { files.open(folder.file("a"), FileMode::kOutput, 4); },
       kBadFileNameOrNumber},
      {"channel in use", [&] { files.open(folder.file("a"), FileMode::kOutput, 1); },
       kFileAlreadyOpen},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.action), c.code) << c.what;
  // The three refused opens name this file, so the channel number and its use must be checked
  // before the file is created.
  EXPECT_FALSE(folder.exists("a"));
  // Closing a channel that is not open does nothing.
  EXPECT_EQ(error_of([&] { files.close(3); }), 0);
}

TEST(TextFilesTest, WrittenBytesAndColumns) {
  TempFolder folder;
  // Longer than nothing on purpose: the final comparison with the written bytes fails if opening
  // for output leaves any of it.
  folder.write("out.txt", "old content that must go");
  TextFiles files;
  files.open(folder.file("out.txt"), FileMode::kOutput, 2);
  std::vector<int> columns;
  // The last two pieces are long enough to be counted eight bytes at a time.
  const std::vector<std::string_view> pieces = {"abc",
                                                "\t\n",
                                                "de",
                                                "\r",
                                                "\x1b"
                                                "fg",
                                                "\xe9",
                                                "0123456789\t\x01\x9a\xff abcdefghij",
                                                "xy\rabcdefghijklmnop\x7f\x80\x1f"};
  std::string all;
  for (std::string_view piece : pieces) {
    files.write(2, piece);
    columns.push_back(files.column(2));
    all += piece;
  }
  // CR goes back to 0, other bytes below a space leave the column alone, and everything from the
  // space up counts, 0x7f and the high bytes included. The seventh piece adds 10 digits, 2 high
  // bytes, a space and 10 letters to 3, which gives 26. In the last, the CR clears the count, then
  // 16 letters, 0x7f and 0x80 give 18.
  EXPECT_EQ(columns, (std::vector<int>{3, 3, 5, 0, 2, 3, 26, 18}));
  files.close(2);
  EXPECT_FALSE(files.is_open(2));
  EXPECT_EQ(folder.read("out.txt"), all);
}

TEST(TextFilesTest, LongPiecesKeepTheirOrderAndColumns) {
  TempFolder folder;
  TextFiles files;
  files.open(folder.file("out.txt"), FileMode::kOutput, 1);
  // A long first piece goes to the system at once, a long one after pending text joins it.
  const std::string first = std::string(5000, 'a') + "\rbc";
  const std::string third = std::string(6000, 'd') + "\r\nefg";
  std::vector<int> columns;
  // The order long, short, long, short makes pending text lie between two long pieces. If the
  // third went out ahead of the waiting "hi", the file would come back in the wrong order.
  for (const std::string& piece : {first, std::string("hi"), third, std::string("j")}) {
    files.write(1, piece);
    columns.push_back(files.column(1));
  }
  // The count starts again after the last CR in a piece: "bc" gives 2 and "hi" makes it 4. In the
  // third piece the LF after the CR adds nothing, so "efg" gives 3, and "j" makes it 4.
  EXPECT_EQ(columns, (std::vector<int>{2, 4, 3, 4}));
  files.close(1);
  EXPECT_EQ(folder.read("out.txt"), first + "hi" + third + "j");
}

TEST(TextFilesTest, OneEmptyLineIsTwoBytes) {
  TempFolder folder;
  TextFiles files;
  files.open(folder.file("out.txt"), FileMode::kOutput, 1);
  files.write(1, "\r\n");
  files.close_all();
  EXPECT_EQ(folder.read("out.txt"), "\r\n");
}

TEST(TextFilesTest, BigOutputPassesThroughTheBuffer) {
  TempFolder folder;
  std::string expected;
  TextFiles files;
  files.open(folder.file("big.txt"), FileMode::kOutput, 1);
  for (int i = 0; i < 5000; ++i) {
    std::string line = std::to_string(i) + std::string(40, 'w') + "\r\n";
    files.write(1, line);
    expected += line;
  }
  files.close(1);
  EXPECT_EQ(folder.read("big.txt"), expected);
}

struct AppendCase {
  const char* what;
  // Tells a missing file from an empty one, as `before` is empty for both.
  bool exists;
  std::string before;
  std::string after;  // the file after appending "NEW"
};

TEST(TextFilesTest, AppendStartsAtAnEndMarkInTheLast128Bytes) {
  const std::string head(200, 'h');
  const std::string tail127(127, 't');
  const std::string tail128(128, 't');
  // The two cases around 128 fix the edge of the search. With 200 + 1 + 127 = 328 bytes the last
  // 128 start at offset 200, right on the mark, and the file is cut there. With one more byte they
  // start at 201, the mark is out of reach and the text goes after it. Where two marks are in
  // reach, the first one counts.
  const std::vector<AppendCase> cases = {
      {"missing file", false, "", "NEW"},
      {"empty file", true, "", "NEW"},
      {"no mark", true, "abc\r\n", "abc\r\nNEW"},
      {"mark at the end", true, "abc\r\n\x1a", "abc\r\nNEW"},
      {"first of two marks", true,
       "ab\x1a"
       "cd\x1a"
       "ef",
       "abNEW"},
      {"mark as the oldest of the last 128 bytes", true, head + "\x1a" + tail127, head + "NEW"},
      {"mark one byte before the last 128", true, head + "\x1a" + tail128,
       head + "\x1a" + tail128 + "NEW"},
      {"early mark and a late one", true, "\x1a" + head + "\x1a" + "z", "\x1a" + head + "NEW"},
  };
  for (const AppendCase& c : cases) {
    TempFolder folder;
    if (c.exists) folder.write("log.txt", c.before);
    TextFiles files;
    files.open(folder.file("log.txt"), FileMode::kAppend, 3);
    files.write(3, "NEW");
    files.close(3);
    EXPECT_EQ(folder.read("log.txt"), c.after) << c.what;
  }
}

TEST(TextFilesTest, AppendCutsAtTheMarkEvenWhenNothingIsWritten) {
  TempFolder folder;
  folder.write("log.txt",
               "abc\x1a"
               "def");
  TextFiles files;
  files.open(folder.file("log.txt"), FileMode::kAppend, 1);
  // Nothing is written between the open and the close, so the cut can't depend on a first write.
  files.close(1);
  EXPECT_EQ(folder.read("log.txt"), "abc");
}

TEST(TextFilesTest, AnOpenFileIsNotOpenedForWritingAgainByAnyName) {
  TempFolder folder;
  const std::string deck = "deck file\r\nCoTkDeCk\r\n";
  folder.write("deck.dek", deck);
  // A hard link, a path with "./" and a symbolic link all reach the same file under different
  // names, so comparing names would not be enough to refuse the second open.
  std::filesystem::create_hard_link(folder.file("deck.dek"), folder.file("hard.dek"));
  std::vector<std::string> names = {"deck.dek", "hard.dek", "./deck.dek"};
  if (testing::makes_symbolic_links()) {
    // The target is relative and is looked up from the link's own folder, so it needs no path.
    std::filesystem::create_symlink("deck.dek", folder.file("soft.dek"));
    names.push_back("soft.dek");
  }
  // The file counts as in use whether it is held for reading or for appending. The deck has no
  // Ctrl-Z, so holding it for appending does not cut it.
  for (FileMode held_as : {FileMode::kInput, FileMode::kAppend}) {
    TextFiles files;
    files.open(folder.file("deck.dek"), held_as, 1);
    for (const std::string& name : names) {
      for (FileMode mode : {FileMode::kOutput, FileMode::kAppend}) {
        EXPECT_EQ(error_of([&] { files.open(folder.file(name), mode, 2); }), kFileAlreadyOpen)
            << name;
        EXPECT_FALSE(files.is_open(2));
      }
    }
    // Reading it on a second channel is allowed.
    if (held_as == FileMode::kInput) {
      files.open(folder.file("hard.dek"), FileMode::kInput, 2);
      EXPECT_EQ(files.read_line(2), "deck file");
    }
    files.close_all();
    // Opening for output empties a file, so unchanged content shows that the refusal came before
    // anything was cut.
    EXPECT_EQ(folder.read("deck.dek"), deck);
  }
}

TEST(TextFilesTest, OpenFailuresRaiseTheirNumbers) {
  TempFolder folder;
  folder.write("plain.txt", "x\r\n");
  ASSERT_TRUE(std::filesystem::create_directory(folder.file("sub")));
  struct Case {
    std::string name;
    FileMode mode;
    int code;
  };
  const std::string too_long(300, 'n');
  // A missing file and a missing folder on the way to it have different numbers, and a plain file
  // used as a folder counts as a missing path. The name of 300 bytes is over the usual limit of
  // 255, and the one with a NUL is given its length of 8, as the literal would otherwise end at
  // "nul".
  std::vector<Case> cases = {
      {folder.file("missing.txt"), FileMode::kInput, kFileNotFound},
      {folder.file("nofolder/missing.txt"), FileMode::kInput, kPathNotFound},
      {folder.file("nofolder/new.txt"), FileMode::kOutput, kPathNotFound},
      {folder.file("nofolder/new.txt"), FileMode::kAppend, kPathNotFound},
      {folder.file("sub"), FileMode::kInput, kPathFileAccessError},
      {folder.file("sub"), FileMode::kOutput, kPathFileAccessError},
      {folder.file("sub"), FileMode::kAppend, kPathFileAccessError},
      {folder.file("plain.txt/inner"), FileMode::kInput, kPathNotFound},
      {folder.file("plain.txt/inner"), FileMode::kOutput, kPathNotFound},
      {folder.file(too_long), FileMode::kOutput, kBadFileName},
      {folder.file(std::string("nul\0name", 8)), FileMode::kOutput, kBadFileName},
  };
  if (testing::makes_symbolic_links()) {
    // Two links that point at each other never reach a file, so the system gives up on the name.
    std::filesystem::create_symlink("loop2", folder.file("loop1"));
    std::filesystem::create_symlink("loop1", folder.file("loop2"));
    cases.push_back({folder.file("loop1"), FileMode::kInput, kBadFileName});
    cases.push_back({folder.file("loop1"), FileMode::kOutput, kBadFileName});
  }
  for (const Case& c : cases) {
    TextFiles files;
    EXPECT_EQ(error_of([&] { files.open(c.name, c.mode, 1); }), c.code) << c.name;
    EXPECT_FALSE(files.is_open(1)) << c.name;
    // The open that tests a name raises the same errors, except that a free name is an answer.
    bool found = true;
    // `found` starts as true and keeps that value when the open raises, because the assignment is
    // skipped. Only the missing file in an existing folder gives false without an error.
    int code = error_of([&] { found = files.open_if_found(c.name, c.mode, 1); });
    EXPECT_EQ(code, c.code == kFileNotFound ? 0 : c.code) << c.name;
    EXPECT_EQ(found, c.code != kFileNotFound) << c.name;
    EXPECT_FALSE(files.is_open(1)) << c.name;
  }
  // The NUL name is refused before the system sees the part in front of the NUL.
  EXPECT_FALSE(folder.exists("nul"));

  // The other answer: for a file that exists the call returns true and the channel can be read at
  // once.
  TextFiles files;
  ASSERT_TRUE(files.open_if_found(folder.file("plain.txt"), FileMode::kInput, 1));
  EXPECT_EQ(files.read_line(1), "x");
}

TEST(TextFilesTest, WriteFailureRaisesAndTheChannelStillCloses) {
  // /dev/full is a Linux device that refuses every write for lack of space, which gives a full
  // disk without filling one.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  TextFiles files;
  files.open("/dev/full", FileMode::kOutput, 1);
  files.open(folder.file("fine.txt"), FileMode::kOutput, 2);
  files.open(folder.file("also.txt"), FileMode::kAppend, 3);
  // This short text only becomes pending, so no error is expected here; it comes up when the
  // channel is closed.
  files.write(1, "lost");
  files.write(2, "kept\r\n");
  files.write(3, "kept too");
  // Channel 1 fails first, yet 2 and 3 must still be written out and closed before the error is
  // raised, which the checks below confirm.
  EXPECT_EQ(error_of([&] { files.close_all(); }), kDiskFull);
  for (int channel = 1; channel <= 3; ++channel) EXPECT_FALSE(files.is_open(channel));
  EXPECT_EQ(folder.read("fine.txt"), "kept\r\n");
  EXPECT_EQ(folder.read("also.txt"), "kept too");

  // Opening channel 1 again also shows that the failed close really gave it up; otherwise this
  // would raise the error for a channel in use.
  files.open("/dev/full", FileMode::kOutput, 1);
  files.write(1, "lost");
  EXPECT_EQ(error_of([&] { files.close(1); }), kDiskFull);
  EXPECT_FALSE(files.is_open(1));

  // A write bigger than the buffer reaches the system at once, and so does a long piece with
  // nothing pending before it.
  for (std::size_t size : {70000, 5000}) {
    files.open("/dev/full", FileMode::kOutput, 1);
    // Here the error must come from write itself and not wait for the close.
    EXPECT_EQ(error_of([&] { files.write(1, std::string(size, 'b')); }), kDiskFull) << size;
    // Closes without raising, whatever the failed write left behind, so that the next size can use
    // the channel again.
    files.close_all_quietly();
    EXPECT_FALSE(files.is_open(1));
  }
}

}  // namespace
}  // namespace tk
