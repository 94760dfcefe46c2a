// The deck file on disk: the whole file the generator writes, its failures, the magic text on any
// line, the card lines found, and the rewrite without a card into the temporary deck file.

#include "common/deck/deck_file.h"

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/error_of.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::error_of;
using testing::FakeConsoleIo;
using testing::InFolder;
using testing::TempFolder;
using namespace std::string_literals;

// Made-up catalogue data: 75 characters ending in the card number and a blank.
struct MadeUpDeck {
  std::array<int, kCardCount> positions{};
  std::vector<std::string> texts;
  std::array<std::string_view, kCardCount> descriptions{};

  MadeUpDeck() {
    texts.reserve(kCardCount);
    for (int card = 1; card <= kCardCount; ++card) {
      positions[card - 1] = 363 - card;
      std::string number = "A" + std::to_string(card) + "H ";
      std::string text = "Card " + std::to_string(card);
      text += std::string(75 - text.size() - number.size(), ' ') + number;
      texts.push_back(text);
    }
    for (int card = 0; card < kCardCount; ++card) descriptions[card] = texts[card];
  }

  // The file as it must be, built from the line table rather than through the console.
  std::string expected_file(const std::string& name, const std::string& number_text) const {
    std::string file = "\r\n" + std::string(kDeckHeader) + "\r\n" + std::string(78, '-') + "\r\n";
    for (int card = 0; card < kCardCount; ++card) {
      file += std::to_string(positions[card]) + " " + texts[card] + "\r\n";
    }
    file += "\r\nCoTkDeCk\r\n\r\n";
    file += "File Name =   " + name + "\r\n";
    file += "Number = " + std::string(5, ' ') + number_text + "\r\n";
    return file;
  }
};

TEST(DeckFileTest, WriteDeckFileGivesTheWholeFile) {
  const MadeUpDeck deck;
  struct Case {
    std::string name;
    double seed;
    std::string number_text;
  };
  const std::vector<Case> cases = {
      {"X", 1, " 1 "},        {"game1.dek", -2.5, "-2.5 "},   {"My Deck, 2.dek", 1234, " 1234 "},
      {"t", 0.125, " .125 "}, {"tiny", 1.5e-17, " 1.5D-17 "}, {"low", -32768, "-32768 "},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // An earlier, longer file of that name is emptied first.
    folder.write(c.name, std::string(20000, 'o'));
    FakeConsoleIo io;
    Console console(io);
    write_deck_file(console, folder.file(c.name), c.seed, deck.positions, deck.descriptions);
    EXPECT_FALSE(console.files.is_open(1));
    EXPECT_EQ(io.output(), "");
    const std::string path = folder.file(c.name);
    const std::string written = folder.read(c.name);
    EXPECT_EQ(written, deck.expected_file(path, c.number_text)) << c.name;
    EXPECT_EQ(written.size(), 13329 + path.size() + c.number_text.size()) << c.name;
  }
}

TEST(DeckFileTest, WriteDeckFileRaisesDiskFullAndClosesTheChannel) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const MadeUpDeck deck;
  FakeConsoleIo io;
  Console console(io);
  EXPECT_EQ(error_of([&] {
              write_deck_file(console, "/dev/full", 1, deck.positions, deck.descriptions);
            }),
            kDiskFull);
  EXPECT_FALSE(console.files.is_open(1));
}

// Writing over a file that is open on a channel, under any name, is refused before anything
// is written: the old file stays as it was and nothing is left beside it.
TEST(DeckFileTest, WriteDeckFileRefusesAFileThatIsOpen) {
  const MadeUpDeck deck;
  struct Case {
    const char* what;
    std::string opened;  // the name opened before the writing
    FileMode mode;
    int channel;
  };
  std::vector<Case> cases = {
      {"read on channel 2", "deck.dek", FileMode::kInput, 2},
      {"appended to on channel 3 through a hard link", "hard.dek", FileMode::kAppend, 3},
      {"channel 1 holds another file", "other.txt", FileMode::kInput, 1},
  };
  // The C runtime of Windows makes no symbolic links.
  const bool symbolic_links = testing::makes_symbolic_links();
  if (symbolic_links) {
    cases.push_back({"appended to on channel 3 through a link", "link.dek", FileMode::kAppend, 3});
  }
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("deck.dek", "old deck\r\n");
    folder.write("other.txt", "other\r\n");
    std::filesystem::create_hard_link(folder.file("deck.dek"), folder.file("hard.dek"));
    if (symbolic_links) std::filesystem::create_symlink("deck.dek", folder.file("link.dek"));
    FakeConsoleIo io;
    Console console(io);
    console.files.open(folder.file(c.opened), c.mode, c.channel);
    EXPECT_EQ(error_of([&] {
                write_deck_file(console, folder.file("deck.dek"), 1, deck.positions,
                                deck.descriptions);
              }),
              kFileAlreadyOpen)
        << c.what;
    console.files.close_all();
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      std::string name = entry.path().filename().string();
      files[name] = entry.is_symlink()
                        ? "-> " + std::filesystem::read_symlink(entry.path()).string()
                        : folder.read(name);
    }
    std::map<std::string, std::string> expected = {
        {"deck.dek", "old deck\r\n"}, {"hard.dek", "old deck\r\n"}, {"other.txt", "other\r\n"}};
    if (symbolic_links) expected["link.dek"] = "-> deck.dek";
    EXPECT_EQ(files, expected) << c.what;
  }
}

TEST(DeckFileTest, IsCardLine) {
  struct Case {
    std::string line;
    bool card;
  };
  const std::vector<Case> cases = {
      {"201 Move +1", true},
      {"000 ", true},
      {"201", false},
      {"201x", false},
      {"20a ", false},
      {" 201 ", false},
      {"2011 ", false},
      {"A1H ", false},
      {"", false},
      {"File Name =   201.dek", false},
      {"Number =       12013 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_card_line(c.line), c.card) << "'" << c.line << "'";
}

TEST(DeckFileTest, IsDeckFileLooksForTheMagicTextOnAnyLine) {
  struct Case {
    const char* what;
    std::string bytes;
    bool deck;
    std::optional<std::string> next_line;  // what a reader gets after a yes
  };
  const std::vector<Case> cases = {
      {"empty file", "", false, std::nullopt},
      {"lower case", "cotkdeck\r\n", false, std::nullopt},
      {"split over two lines", "CoTkDe\r\nCk\r\n", false, std::nullopt},
      {"after a Ctrl-Z",
       "a\r\n\x1a"
       "CoTkDeCk\r\n",
       false, std::nullopt},
      {"inside a line", "one\r\nxxCoTkDeCkyy\r\nnext\r\n", true, "next"},
      {"the only line", "CoTkDeCk", true, std::nullopt},
      {"line feeds only", "one\nCoTkDeCk\nnext\n", true, "next"},
      {"a NUL inside it is dropped", std::string("CoTk\0DeCk\r\nnext", 15), true, "next"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("deck.dek", c.bytes);
    folder.write("other.txt", "CoTkDeCk\r\n");
    FakeConsoleIo io;
    Console console(io);
    // A file still open on channel 1 from an earlier test gives way to the new one.
    console.files.open(folder.file("other.txt"), FileMode::kInput, 1);
    EXPECT_EQ(is_deck_file(console, folder.file("deck.dek")), c.deck) << c.what;
    EXPECT_EQ(console.files.is_open(1), c.deck) << c.what;
    if (c.deck) {
      std::optional<std::string> next;
      if (!console.files.at_end_of_file(1)) next = console.files.read_line(1);
      EXPECT_EQ(next, c.next_line) << c.what;
    }
  }
  TempFolder folder;
  FakeConsoleIo io;
  Console console(io);
  EXPECT_EQ(error_of([&] { is_deck_file(console, folder.file("missing.dek")); }), kFileNotFound);
}

// A small deck file with the traps the searches must avoid: keys in the trailer lines, a key
// in the middle of a card line, two card lines holding one key.
const std::string kSmallDeckTop =
    "\r\n" + std::string(kDeckHeader) + "\r\n" + std::string(78, '-') + "\r\n";
const std::string kSmallDeckCards[] = {
    "305 Move +1          A1H \r\n",
    "201 Rally            A2H \r\n",
    "250 Charge           A15H \r\n",
    "333 Hold  A5H        A16H \r\n",
};
const std::string kSmallDeckEnd =
    "\r\nCoTkDeCk\r\n\r\n"
    "File Name =   deck201.dek\r\n"
    "Number =       12013 \r\n";

// The small deck with the card lines whose indexes are in `cards`, in that order.
std::string small_deck(std::initializer_list<int> cards) {
  std::string deck = kSmallDeckTop;
  for (int card : cards) deck += kSmallDeckCards[card];
  return deck + kSmallDeckEnd;
}

const std::string kSmallDeck = small_deck({0, 1, 2, 3});

TEST(DeckFileTest, FindCardLineReturnsTheFirstCardLineHoldingTheKey) {
  TempFolder folder;
  folder.write("deck.dek", kSmallDeck);
  folder.write("other.txt", "other\r\n");
  struct Case {
    std::string key;
    std::optional<std::string> line;
  };
  const std::vector<Case> cases = {
      {"201", "201 Rally            A2H "},
      {"A1H", "305 Move +1          A1H "},
      {"A5H", "333 Hold  A5H        A16H "},
      {"A15H", "250 Charge           A15H "},
      {"A3H", std::nullopt},
      {"120", std::nullopt},  // only in the number line
      {"CoTkDeCk", std::nullopt},
  };
  FakeConsoleIo io;
  Console console(io);
  for (const Case& c : cases) {
    // Whatever channel 1 held before, the search starts at the deck file's first line.
    console.files.close(1);
    console.files.open(folder.file("other.txt"), FileMode::kInput, 1);
    EXPECT_EQ(find_card_line(console, folder.file("deck.dek"), c.key), c.line) << c.key;
    EXPECT_TRUE(console.files.is_open(1)) << c.key;
  }
  console.files.close(1);
  EXPECT_EQ(error_of([&] { find_card_line(console, folder.file("gone.dek"), "201"); }),
            kFileNotFound);
  EXPECT_EQ(io.output(), "");
}

TEST(DeckFileTest, RewriteWithoutLeavesOutEveryMatchingCardLine) {
  const std::string head = "\r\n" + std::string(kDeckHeader) + "\r\n";
  struct Case {
    const char* what;
    std::string deck;
    std::string key;
    int count;
    std::string temporary;
  };
  const std::vector<Case> cases = {
      {"one card", kSmallDeck, "A1H", 1, small_deck({1, 2, 3})},
      {"the trailer keeps the key", kSmallDeck, "201", 1, small_deck({0, 2, 3})},
      {"no card holds it", kSmallDeck, "120", 0, kSmallDeck},
      {"every holder goes", head + "201 a A5H \r\n305 b A6H \r\n210 c A5H \r\nCoTkDeCk\r\n", "A5H",
       2, head + "305 b A6H \r\nCoTkDeCk\r\n"},
      {"line ends made uniform", "201 a\n305 b\rCoTkDeCk\r\nNumber = 1", "A9H", 0,
       "201 a\r\n305 b\r\nCoTkDeCk\r\nNumber = 1\r\n"},
      {"NULs and what follows a Ctrl-Z go",
       "201 a\0b\r\nCoTkDeCk\r\n\x1a"
       "305 junk\r\n"s,
       "305", 0, "201 ab\r\nCoTkDeCk\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    InFolder here(folder.path());
    folder.write("deck.dek", c.deck);
    FakeConsoleIo io;
    Console console(io);
    // The deck file test leaves the file open part way; the rewrite reads it from the start.
    ASSERT_TRUE(is_deck_file(console, "deck.dek")) << c.what;
    std::string written = "left from before";
    EXPECT_EQ(rewrite_without(console, "deck.dek", c.key, &written), c.count) << c.what;
    EXPECT_FALSE(console.files.is_open(1)) << c.what;
    EXPECT_FALSE(console.files.is_open(2)) << c.what;
    EXPECT_EQ(folder.read(std::string(kTemporaryDeckFile)), c.temporary) << c.what;
    // What the search says it wrote is what the file holds.
    EXPECT_EQ(written, c.temporary) << c.what;
    EXPECT_EQ(folder.read("deck.dek"), c.deck) << c.what;
    EXPECT_EQ(io.output(), "") << c.what;
  }
}

TEST(DeckFileTest, RewriteWithoutAMissingDeckFileClosesTheTemporaryFile) {
  TempFolder folder;
  InFolder here(folder.path());
  folder.write(std::string(kTemporaryDeckFile), "earlier search\r\n");
  FakeConsoleIo io;
  Console console(io);
  EXPECT_EQ(error_of([&] { rewrite_without(console, "gone.dek", "201"); }), kFileNotFound);
  EXPECT_FALSE(console.files.is_open(1));
  EXPECT_FALSE(console.files.is_open(2));
  // The temporary file is opened first, so it has been emptied.
  EXPECT_EQ(folder.read(std::string(kTemporaryDeckFile)), "");
}

TEST(DeckFileTest, RewriteWithoutRefusesTheTemporaryFileAsTheDeckFile) {
  TempFolder folder;
  InFolder here(folder.path());
  const std::string name(kTemporaryDeckFile);
  folder.write(name, kSmallDeck);
  FakeConsoleIo io;
  Console console(io);
  ASSERT_TRUE(is_deck_file(console, name));
  EXPECT_EQ(error_of([&] { rewrite_without(console, name, "201"); }), kFileAlreadyOpen);
  EXPECT_EQ(folder.read(name), kSmallDeck);
}

}  // namespace
}  // namespace tk
