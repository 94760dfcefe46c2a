// Whole files as bytes: a file put back as it was, length and bytes, and the comparison that
// takes only equal content for the same.

#include "common/deck/file_bytes.h"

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

struct FileHoldsCase {
  std::optional<std::string> file;  // the file, or nothing when it does not exist
  std::string bytes;
  bool holds;
};

// Whether a command left a file as the deleter expects it: equal bytes only, whatever the buffer
// boundaries, and never for a file that is missing.
TEST(FileHolds, EqualContentOnly) {
  const std::string big(10000, 'x');
  const std::vector<FileHoldsCase> cases = {
      {"A5H\r\n", "A5H\r\n", true},
      {"", "", true},
      {big, big, true},
      {big + "x", "x" + big, true},
      {"A5H\r\n", "A5H\r\nA6H\r\n", false},
      {"A5H\r\nA6H\r\n", "A5H\r\n", false},
      {"A5H\r\n", "A6H\r\n", false},
      {big, big.substr(0, 9999) + "y", false},
      {big + "y", big, false},
      {big, big + "y", false},
      {std::string("\0a", 2), std::string("\0b", 2), false},
      {std::nullopt, "", false},
  };
  for (const FileHoldsCase& c : cases) {
    TempFolder folder;
    if (c.file) folder.write("a", *c.file);
    EXPECT_EQ(file_holds(folder.file("a"), c.bytes), c.holds)
        << ::testing::PrintToString(c.file) << " / " << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace tk
