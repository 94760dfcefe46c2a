// The blocks' layout: the published blocks written again byte for byte, what mail does to a
// block read back to the same block, and everything else refused with its code.

#include "sealer/armour.h"

#include <gtest/gtest.h>

#include <functional>

#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::manual_page_text;
using testing::vector_block;

// Checks write_block and read_blocks against published texts and against each other. Published
// blocks are read and written again, and made-up blocks are written and then read. The later tests
// pass a published block through functions from text to text: the rows of mail_changes must read
// back to the same block, and the refusal rows must give one item with their own code. Each row
// starts from the unchanged text, and SCOPED_TRACE puts its name into a failure. vector_block
// supplies the published texts by section and index.
struct PublishedBlock {
  const char* section;
  // Which block of the section vector_block returns: "joint seed" holds three, so 0, 1 and 2 give
  // its COMMIT, ANSWER and REVEAL.
  std::size_t index;
  BlockType type;
};

// The mail test picks elements 2 and 5 of this table by number, for the lengths of their bodies. A
// row put in before them would silently change the blocks it runs on.
constexpr PublishedBlock kPublished[] = {
    {"SHUFFLE1 block", 0, BlockType::kShuffle1},
    {"SHUFFLE2 block", 0, BlockType::kShuffle2},
    {"share: B's share of position 201", 0, BlockType::kShares},
    {"slot proof: B's proof for position 206", 0, BlockType::kSlots},
    {"share: A's share of position 206", 0, BlockType::kShares},
    {"joint seed", 0, BlockType::kCommit},
    {"joint seed", 1, BlockType::kAnswer},
    {"joint seed", 2, BlockType::kReveal},
};

TEST(Armour, ReadsEachPublishedBlockAndWritesItAgainByteForByte) {
  for (const PublishedBlock& published : kPublished) {
    SCOPED_TRACE(std::string(published.section) + " " + std::to_string(published.index));
    std::string text = vector_block(published.section, published.index);
    std::vector<ReadItem> items = read_blocks(text);
    ASSERT_EQ(items.size(), 1u);
    // Both assertions end the test here on failure, since items[0] and its block mean nothing for
    // the comparisons below without them.
    ASSERT_EQ(items[0].code, Code::kNone);
    Block block = items[0].block;
    EXPECT_EQ(block.type, published.type);
    EXPECT_EQ(to_hex(block.game), "000102030405060708090a0b0c0d0e0f");
    Block again = block;
    // write_block fills in the check of the block it is given. Clearing it first makes the last
    // comparison prove that the writer computed the check and did not just leave the one that was
    // read.
    again.check = {};
    EXPECT_EQ(write_block(again), text);
    EXPECT_EQ(again.check, block.check);
  }
}

TEST(Armour, WritesAndReadsEveryTypeAlike) {
  // The index serves both as the BlockType and as the place of its name, so this also holds
  // kBlockTypeNames to the order of the enumerators.
  for (std::size_t i = 0; i < kBlockTypeNames.size(); ++i) {
    Block block;
    block.type = static_cast<BlockType>(i);
    block.player = i % 2 == 0 ? 'A' : 'B';
    // The product and the remainder are taken before the 1 is added, so Seq stays within
    // 1..kLargestNumber: i = 0 gives 1, and later types give widely spread numbers.
    block.seq = static_cast<std::uint32_t>(1 + i * 111'111'111 % kLargestNumber);
    block.prev.fill(static_cast<std::uint8_t>(i));
    // Lengths of 0, 37, 74 and 111 bytes leave remainders of 0, 1, 2 and 0 when divided by 3, so
    // the empty body and each base64 ending (none, two and one '=') come up.
    block.body.assign(i * 37, static_cast<std::uint8_t>(0xf0 + i));
    std::string text = write_block(block);
    // The line feeds on both sides make this match a whole header line, so a name that merely
    // begins with the expected one does not pass.
    EXPECT_NE(text.find("\nType: " + std::string(kBlockTypeNames[i]) + "\n"), std::string::npos);
    std::vector<ReadItem> items = read_blocks(text);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].code, Code::kNone) << kBlockTypeNames[i];
    // write_block has put the check into `block` by now, so the block compared with the one read
    // is the finished one.
    EXPECT_EQ(items[0].block, block);
  }
}

TEST(Armour, TheManualPagesBlockIsAWholeCommit) {
  // The page goes in whole, so the reader has to find the block among the manual's own text. A
  // second block in the page would break the count of one.
  std::vector<ReadItem> items = read_blocks(manual_page_text());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].code, Code::kNone);
  EXPECT_EQ(items[0].block.type, BlockType::kCommit);
  EXPECT_EQ(items[0].block.seq, 1u);
}

// ---- What mail does to a block ----

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `text` has to end with a line feed, as the published blocks do, because the next start is
  // reckoned from the line feed found. "a\n\nb\n" gives "a", "" and "b": empty lines are kept.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// `f` gets a line without its line feed and must add whatever end it wants. That is how the rows
// below make CR LF, a lone CR or a blank out of the same lines.
std::string each_line(const std::string& text, const std::function<std::string(std::string)>& f) {
  std::string out;
  for (const std::string& line : lines_of(text)) out += f(line);
  return out;
}

bool is_body_line(const std::string& line) {
  // The empty line needs its own test, because find_first_not_of returns npos for it too. Header
  // lines fail on their colon, and the BEGIN and END lines on their dashes.
  return !line.empty() && line.find_first_not_of(
                              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                              "0123456789+/=") == std::string::npos;
}

// The block's base64 lines joined with `between`.
std::string body_joined(const std::string& text, const std::string& between) {
  // With `between` a blank, the lines "AAAA", "BB==" and "Check: x" become "AAAA BB==\nCheck:
  // x\n": only the line feeds inside the body go.
  std::string out;
  bool in_body = false;
  for (const std::string& line : lines_of(text)) {
    if (is_body_line(line)) {
      // A body line is written without its line feed, since it is not yet known whether another
      // one follows to be joined to it.
      out += (in_body ? between : std::string()) + line;
      in_body = true;
      continue;
    }
    // The first line after the body supplies the line feed held back above. Without it the body's
    // last characters would run into the next header.
    if (in_body) out += "\n";
    in_body = false;
    out += line + "\n";
  }
  return out;
}

struct MailChange {
  const char* name;
  // Takes the block's text as published and returns the mail text that must still read as that
  // block.
  std::function<std::string(const std::string&)> change;
};

const std::vector<MailChange>& mail_changes() {
  // Built on the first call and kept for the whole run, so the reference returned stays valid.
  static const std::vector<MailChange> kChanges = {
      {"quoted with '> '",
       [](const std::string& t) {
         return each_line(t, [](std::string l) { return "> " + l + "\n"; });
       }},
      {"quoted twice with '>>'",
       [](const std::string& t) {
         return each_line(t, [](std::string l) { return ">>" + l + "\n"; });
       }},
      {"quoted twice with '> > ', empty lines bare",
       [](const std::string& t) {
         // A bare ">" follows each line, so the base64 lines too are parted by lines that hold
         // nothing but a quote mark.
         return each_line(t, [](std::string l) { return "> > " + l + "\n>\n"; });
       }},
      {"CR LF line ends",
       [](const std::string& t) { return each_line(t, [](std::string l) { return l + "\r\n"; }); }},
      {"CR line ends",
       [](const std::string& t) { return each_line(t, [](std::string l) { return l + "\r"; }); }},
      {"blanks and tabs at the ends of lines",
       [](const std::string& t) {
         return each_line(t, [](std::string l) { return l + " \t  \n"; });
       }},
      {"blanks and tabs at the starts of lines",
       [](const std::string& t) {
         return each_line(t, [](std::string l) { return "\t  " + l + "\n"; });
       }},
      {"empty lines added",
       [](const std::string& t) {
         // Each line is followed by an empty line and by one holding a single blank, so both kinds
         // of emptiness fall inside the header and the body.
         return "\n\n" + each_line(t, [](std::string l) { return l + "\n\n \n"; });
       }},
      {"base64 lines joined", [](const std::string& t) { return body_joined(t, ""); }},
      {"base64 lines joined with a blank",
       [](const std::string& t) { return body_joined(t, " "); }},
      {"all lines joined with blanks",
       [](const std::string& t) { return each_line(t, [](std::string l) { return l + " "; }); }},
      {"lines split at their blanks",
       [](const std::string& t) {
         return each_line(t, [](std::string l) {
           // Each blank becomes a line end, so "Seq: 2" turns into the lines "Seq:" and "2", and
           // the END line into three. The reader therefore cannot depend on a field standing on
           // one line.
           std::replace(l.begin(), l.end(), ' ', '\n');
           return l + "\n";
         });
       }},
      {"a whole mail around it",
       [](const std::string& t) {
         // The mail's own "From:" and "Subject:" lines look like header fields, and its "-- " line
         // starts with dashes as the END line does; neither may be taken for part of the block.
         return "From: a@example.org\nSubject: Re: our game\n\nHere is my block:\n\n" + t +
                "\nYours,\n-- \nA. Player\n";
       }},
      {"a reply that quotes it between texts",
       [](const std::string& t) {
         return "On Friday you wrote:\n" +
                each_line(t, [](std::string l) { return "> " + l + "\n"; }) + "\nThanks.\n";
       }},
  };
  return kChanges;
}

TEST(Armour, ReadsEachChangeThatMailMakesBackToTheSameBlock) {
  for (const PublishedBlock& published :
       {kPublished[2], kPublished[5]}) {  // a body of three lines, and one of one line
    std::string text = vector_block(published.section, published.index);
    // Taken from the unchanged text by the same reader. at(0) throws if no item comes back, and
    // the first test covers whether this reading is right.
    Block expected = read_blocks(text).at(0).block;
    for (const MailChange& change : mail_changes()) {
      SCOPED_TRACE(change.name);
      std::vector<ReadItem> items = read_blocks(change.change(text));
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].code, Code::kNone);
      EXPECT_EQ(items[0].block, expected);
    }
  }
}

TEST(Armour, ReadsTheBlocksOfOneMailInOrder) {
  std::string commit = vector_block("joint seed", 0);
  std::string answer = vector_block("joint seed", 1);
  std::string reveal = vector_block("joint seed", 2);
  // The "> " stands before the first line of the ANSWER alone, so a block whose lines are unevenly
  // quoted must be read as well.
  std::vector<ReadItem> items =
      read_blocks("Hello\n" + commit + "\n> " + answer + "\ntext\n" + reveal);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].block.type, BlockType::kCommit);
  EXPECT_EQ(items[1].block.type, BlockType::kAnswer);
  EXPECT_EQ(items[2].block.type, BlockType::kReveal);
}

// ---- What the reader refuses ----

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  // A pattern that is not in the text fails the test, since the case would otherwise run on an
  // unchanged block. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Refusal {
  const char* name;
  std::function<std::string(const std::string&)> change;
  // The code expected of the single item that read_blocks returns for the changed text.
  Code code;
};

TEST(Armour, RefusesEachOtherChangeWithItsCode) {
  const std::string text = vector_block("joint seed", 2);  // the REVEAL
  // The last group, "2zw=", carries two bytes and leaves the two low bits of 'w' (48) unused. 'x'
  // (49) sets one of them, so "2zx=" would decode to the same bytes, yet it must be refused: a
  // body has one spelling.
  const std::string body = "Vtg/3rUyFMHHMvM4q1WSrCDwh/YwwPPsK/2H34pN2zw=";
  // The row that changes the check makes the first digit '0' instead of 'c'. The result is still
  // 64 lower-case hex digits, so its form holds and the comparison fails.
  const std::string check = "c1af008a217689db901f3025ffd74facd3e4398b0c957f9d671f4678ff3e69c0";
  // Form is judged before the check. "Seq: 3" is well formed and gives kCheck, while "Seq: 0" and
  // "Seq: 02" give kArmour although the check would not match them either. Each row changes one
  // thing, so that its code can be put down to that.
  const std::vector<Refusal> refusals = {
      {"a character of the body changed",
       [&](const std::string& t) { return replaced(t, "Vtg/", "Vtg+"); }, Code::kCheck},
      {"a header value changed",
       [&](const std::string& t) { return replaced(t, "Seq: 2", "Seq: 3"); }, Code::kCheck},
      {"the check changed",
       [&](const std::string& t) { return replaced(t, check, "0" + check.substr(1)); },
       Code::kCheck},
      {"another version",
       [&](const std::string& t) { return replaced(t, "Version: 1", "Version: 2"); },
       Code::kVersion},
      {"a field missing", [&](const std::string& t) { return replaced(t, "Player: A\n", ""); },
       Code::kArmour},
      {"two fields swapped",
       [&](const std::string& t) { return replaced(t, "Player: A\nSeq: 2", "Seq: 2\nPlayer: A"); },
       Code::kArmour},
      {"a field name in capitals",
       [&](const std::string& t) { return replaced(t, "Type: REVEAL", "TYPE: REVEAL"); },
       Code::kArmour},
      {"an unknown type", [&](const std::string& t) { return replaced(t, "REVEAL", "REVEALS"); },
       Code::kArmour},
      {"a player C", [&](const std::string& t) { return replaced(t, "Player: A", "Player: C"); },
       Code::kArmour},
      {"upper-case hex",
       [&](const std::string& t) { return replaced(t, "0a0b0c0d0e0f", "0A0B0C0D0E0F"); },
       Code::kArmour},
      {"a leading zero", [&](const std::string& t) { return replaced(t, "Seq: 2", "Seq: 02"); },
       Code::kArmour},
      {"Seq 0", [&](const std::string& t) { return replaced(t, "Seq: 2", "Seq: 0"); },
       Code::kArmour},
      {"ten digits",
       [&](const std::string& t) { return replaced(t, "Bytes: 32", "Bytes: 0000000032"); },
       Code::kArmour},
      {"the wrong length",
       [&](const std::string& t) { return replaced(t, "Bytes: 32", "Bytes: 33"); }, Code::kArmour},
      {"a character that is no base64",
       [&](const std::string& t) { return replaced(t, "Vtg/", "Vtg*"); }, Code::kArmour},
      {"padding bits that are not zero",
       [&](const std::string& t) { return replaced(t, "2zw=", "2zx="); }, Code::kArmour},
      {"the padding lost", [&](const std::string& t) { return replaced(t, "2zw=", "2zw"); },
       Code::kArmour},
      {"a text line inside",
       [&](const std::string& t) { return replaced(t, body, body + "\nsee below"); },
       Code::kArmour},
      {"cut short", [&](const std::string& t) { return t.substr(0, t.find("Check:")); },
       Code::kArmour},
      {"the END line lost",
       [&](const std::string& t) { return replaced(t, "-----END TALVEK SEALED-----\n", ""); },
       Code::kArmour},
      {"no block at all",
       [&](const std::string&) { return std::string("Hello, no block here.\n"); }, Code::kArmour},
      {"a blank inside a token",
       [&](const std::string& t) { return replaced(t, "-----BEGIN TALVEK", "-----BEGIN TAL VEK"); },
       Code::kArmour},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    std::vector<ReadItem> items = read_blocks(refusal.change(text));
    // One item is expected even of the text that holds no block, so a caller learns of an
    // unreadable mail from a code and not from an empty list.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].code, refusal.code);
  }
}

TEST(Armour, StopsAtTheFirstBlockThatFails) {
  std::string commit = vector_block("joint seed", 0);
  std::string answer = vector_block("joint seed", 1);
  // 'w' is a base64 character just as 'v' is, so the damaged ANSWER keeps its form and fails by
  // its check.
  std::string damaged = replaced(answer, "/BCv", "/BCw");
  std::vector<ReadItem> items = read_blocks(commit + damaged + vector_block("joint seed", 2));
  // The third block is intact but gets no item: reading ends with the one that failed.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].code, Code::kNone);
  EXPECT_EQ(items[1].code, Code::kCheck);
  // A block refused by its check still carries the header fields read from it, so a report can say
  // which block it was.
  EXPECT_EQ(items[1].block.seq, 1u);
  EXPECT_EQ(items[1].block.player, 'B');
}

}  // namespace
}  // namespace tk::sealer
