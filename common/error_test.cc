// The numbered errors: a missing file told from a missing folder, the errno kept in a raised
// error, and the messages of the table.

#include "common/error.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/text_file.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::TempFolder;

TEST(ErrorTest, AMissingFileIsToldFromAMissingFolder) {
  TempFolder folder;
  folder.write("plain.txt", "x");
  struct Case {
    std::string path;
    int code;
  };
  const std::vector<Case> cases = {
      {"no_such_file_here.dek", kFileNotFound},
      {folder.file("missing.dek"), kFileNotFound},
      {folder.file("nofolder/missing.dek"), kPathNotFound},
      {folder.file("a/b/missing.dek"), kPathNotFound},
      {folder.file("plain.txt/missing.dek"), kPathNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(error_code_for_errno(ENOENT, c.path), c.code) << c.path;
}

TEST(ErrorTest, ThrowSystemErrorKeepsTheErrnoAndTheMessage) {
  try {
    throw_system_error(ENOSPC, "deck.dek");
    FAIL() << "nothing raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), kDiskFull);
    EXPECT_EQ(e.system_errno(), ENOSPC);
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

TEST(ErrorTest, MessagesOfTheTable) {
  struct Case {
    int code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      // A number outside the table.
      {19, "Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(error_message(c.code), c.message) << c.code;
}

// The words follow the report as one line on standard error: every number has them, as whole
// sentences without a line end, and a plain error of the number tells them.
TEST(ErrorTest, EveryNumberOfTheTableHasItsWords) {
  for (const NumberedError& entry : kErrorTable) {
    std::string words = entry.words;
    EXPECT_FALSE(words.empty()) << entry.code;
    EXPECT_EQ(words.back(), '.') << entry.code;
    EXPECT_EQ(words.find('\n'), std::string::npos) << entry.code;
    EXPECT_EQ(error_words(Error(entry.code)), words) << entry.code;
  }
}

}  // namespace
}  // namespace tk
