// The numbered errors: a missing file told from a missing folder, the errno kept in a raised
// error, and what the table must be (sorted, each number and message once, every message shown).

#include "common/error.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/text_file.h"
#include "tests/fake_console_io.h"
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

TEST(ErrorTest, TheTableIsSortedWithEachNumberAndMessageOnce) {
  std::set<std::string> messages;
  for (std::size_t i = 0; i < std::size(kErrorTable); ++i) {
    const NumberedError& entry = kErrorTable[i];
    if (i > 0) {
      EXPECT_LT(kErrorTable[i - 1].code, entry.code) << "entry " << i;
    }
    EXPECT_TRUE(messages.insert(entry.message).second) << entry.message;
    EXPECT_TRUE(is_in_error_table(entry)) << entry.code;
    EXPECT_STREQ(error_message(entry), entry.message) << entry.code;
    EXPECT_STREQ(Error(entry).what(), entry.message) << entry.code;
  }
  // Numbers between, before and after the entries are not in it.
  for (int code : {0, 1, 19, 56, 63, 77, 1000, -5}) {
    EXPECT_FALSE(is_in_error_table(code)) << code;
    EXPECT_STREQ(error_message(code), "Unprintable error") << code;
  }
}

TEST(ErrorTest, EveryMessageIsShownWhole) {
  for (const NumberedError& entry : kErrorTable) {
    testing::FakeConsoleIo io;
    Console console(io);
    try {
      console.stop_with_message(entry);
      ADD_FAILURE() << "no stop for " << entry.code;
    } catch (const Stop&) {
    }
    EXPECT_EQ(io.output(), std::string(entry.message) + "\nHit any key to return to system\n");
  }
}

}  // namespace
}  // namespace tk
