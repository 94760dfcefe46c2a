// Whole files as bytes where only POSIX can put a folder or a fifo in a file's place.

#include "common/deck/file_bytes.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk {
namespace {

using testing::TempFolder;

// A folder or a fifo in the file's place holds no bytes to compare.
TEST(FileHolds, OnlyRegularFiles) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
  EXPECT_FALSE(file_holds(folder.file("folder"), ""));
  EXPECT_FALSE(file_holds(folder.file("fifo"), ""));
}

}  // namespace
}  // namespace tk
