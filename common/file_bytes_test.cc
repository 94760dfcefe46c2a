#include "common/file_bytes.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk {
namespace {

using testing::TempFolder;

struct PutBackCase {
  std::optional<std::string> saved;    // the file before the failed step
  std::optional<std::string> current;  // the file as the failure left it
};

// The deletion log gets back exactly what it held, a cut-off end and a Ctrl-Z included, or is
// removed when it was not there before.
TEST(PutBackFile, RestoresLengthAndBytes) {
  const std::string header = "Cards Removed from d\r\n\r\n";
  const std::vector<PutBackCase> cases = {
      {header, header + "A5H\r\n"},
      {header + "250\r\n", header + "25"},
      {header + "\x1a\x1a", header + "A5H\r\n"},
      {header + std::string("\0x", 2), std::nullopt},
      {std::string(), "A5H\r\n"},
      {std::nullopt, header},
      {std::nullopt, std::nullopt},
  };
  for (const PutBackCase& c : cases) {
    TempFolder folder;
    std::string path = folder.file("cardnum.del");
    if (c.current) folder.write("cardnum.del", *c.current);
    put_back_file(path, c.saved);
    EXPECT_EQ(read_file_bytes(path), c.saved) << (c.saved ? *c.saved : "(none)");
  }
}

struct SameBytesCase {
  std::optional<std::string> a;  // the first file, or nothing when it does not exist
  std::optional<std::string> b;
  bool same;
};

// Whether the copy-back put the temporary deck file in place: equal bytes only, whatever the
// buffer boundaries, and never for a file that is missing.
TEST(SameBytes, EqualContentOnly) {
  const std::string big(10000, 'x');
  const std::vector<SameBytesCase> cases = {
      {"A5H\r\n", "A5H\r\n", true},
      {"", "", true},
      {big, big, true},
      {"A5H\r\n", "A5H\r\nA6H\r\n", false},
      {"A5H\r\nA6H\r\n", "A5H\r\n", false},
      {"A5H\r\n", "A6H\r\n", false},
      {big, big.substr(0, 9999) + "y", false},
      {big + "x", "x" + big, true},
      {std::string("\0a", 2), std::string("\0b", 2), false},
      {std::nullopt, "", false},
      {"", std::nullopt, false},
      {std::nullopt, std::nullopt, false},
  };
  for (const SameBytesCase& c : cases) {
    TempFolder folder;
    if (c.a) folder.write("a", *c.a);
    if (c.b) folder.write("b", *c.b);
    EXPECT_EQ(same_bytes(folder.file("a"), folder.file("b")), c.same)
        << ::testing::PrintToString(c.a) << " / " << ::testing::PrintToString(c.b);
  }
}

// A folder or a fifo in the deck file's place holds no bytes to compare.
TEST(SameBytes, OnlyRegularFiles) {
  TempFolder folder;
  folder.write("file", "");
  ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  EXPECT_FALSE(same_bytes(folder.file("folder"), folder.file("file")));
  EXPECT_FALSE(same_bytes(folder.file("fifo"), folder.file("file")));
  EXPECT_FALSE(same_bytes(folder.file("file"), folder.file("fifo")));
}

}  // namespace
}  // namespace tk
