// The file layer on any system: a file's folder, temporary files removed unless kept, and whole
// files and pieces read from wherever the file stands.

#include "common/platform/files.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/run_program.h"

namespace tk::platform {
namespace {

using testing::TempFolder;

TEST(FilesTest, FolderOf) {
  struct Case {
    std::string path;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"deck.dek", "."},      {"/deck.dek", "/"},          {"sub/deck.dek", "sub"},
      {"/a/b/c.dek", "/a/b"}, {"sub/inner/", "sub/inner"}, {"../deck.dek", ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
}

// Once removed or kept, the guard leaves alone whatever stands under the name later.
TEST(FilesTest, TemporaryFileIsRemovedUnlessKept) {
  TempFolder folder;
  for (const char* name : {"dropped", "removed", "kept"}) folder.write(name, "old\n");
  {
    TemporaryFile dropped(folder.file("dropped"));
    TemporaryFile removed(folder.file("removed"));
    TemporaryFile kept(folder.file("kept"));
    removed.remove();
    EXPECT_FALSE(folder.exists("removed"));
    folder.write("removed", "new\n");
    kept.keep();
    EXPECT_EQ(removed.path() + kept.path(), "");
  }
  EXPECT_FALSE(folder.exists("dropped"));
  EXPECT_EQ(folder.read("removed") + folder.read("kept"), "new\nold\n");
}

// Reading gathers every piece up to the end, from wherever the file stands.
TEST(FilesTest, ReadsWholeFilesAndPieces) {
  TempFolder folder;
  const std::string bytes = std::string(70000, 'a') + "end";
  folder.write("big", bytes);
  File file = open_file(folder.file("big"), OpenFor::kReading);
  char head[5];
  ASSERT_EQ(read_fully(file, head, sizeof head), sizeof head);
  EXPECT_EQ(read_to_end(file), bytes.substr(5));
  char tail[10];
  EXPECT_EQ(std::string(tail, read_at(file, bytes.size() - 3, tail, sizeof tail)), "end");
  seek_to(file, bytes.size() - 1);
  EXPECT_EQ(read_to_end(file), "d");
}

}  // namespace
}  // namespace tk::platform
