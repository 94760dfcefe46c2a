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
