// The deck file tests that need POSIX: links, fifos and devices in the deck file's place.

#include "common/deck/deck_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::FakeConsoleIo;
using testing::TempFolder;

// Only a regular file, reached directly or through a link, can be a deck file; anything else is
// answered at once, without waiting at the open or reading, even when it would give the magic
// text.
TEST(DeckFileTest, IsDeckFileTakesOnlyARegularFile) {
  TempFolder folder;
  folder.write("deck.dek", "CoTkDeCk\r\n");
  ASSERT_EQ(symlink("deck.dek", folder.file("link.dek").c_str()), 0);
  ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0777), 0);
  testing::HeldFifo fifo(folder.file("fifo"));
  struct Case {
    std::string name;
    bool deck;
  };
  const Case cases[] = {
      {folder.file("link.dek"), true},
      {folder.file("sub"), false},
      {folder.file("fifo"), false},
      {"/dev/zero", false},
      {"/dev/null", false},
  };
  for (const Case& c : cases) {
    FakeConsoleIo io;
    Console console(io);
    EXPECT_EQ(is_deck_file(console, c.name), c.deck) << c.name;
    EXPECT_EQ(console.files.is_open(1), c.deck) << c.name;
  }
}

}  // namespace
}  // namespace tk
