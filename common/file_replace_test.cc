#include "common/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk {
namespace {

using testing::TempFolder;

TEST(FileReplaceTest, FolderOf) {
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

std::string shown(const LinkEnd& end) {
  return end.path + " error " + std::to_string(end.error);
}

// Each link is read relative to its own folder; a loop stops after as many links as the system
// follows and reports ELOOP with the name it had reached.
TEST(FileReplaceTest, FollowLinksEndsAtTheNameAWriteReaches) {
  TempFolder folder;
  const std::string at = folder.path() + "/";
  folder.write("target", "t\n");
  ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0755), 0);
  struct Link {
    std::string name;
    std::string target;
  };
  for (const Link& link : std::vector<Link>{{"direct", "target"},
                                            {"sub/up", "../target"},
                                            {"chain", "sub/up"},
                                            {"absolute", at + "target"},
                                            {"dangling", "sub/made"},
                                            {"x", "y"},
                                            {"y", "x"}}) {
    ASSERT_EQ(symlink(link.target.c_str(), folder.file(link.name).c_str()), 0) << link.name;
  }
  struct Case {
    std::string start;
    std::string end;
  };
  const std::vector<Case> cases = {
      {at + "target", at + "target error 0"},
      {at + "missing", at + "missing error 0"},
      {at + "direct", at + "target error 0"},
      {at + "chain", at + "sub/../target error 0"},
      {at + "absolute", at + "target error 0"},
      {at + "dangling", at + "sub/made error 0"},
      {at + "x", at + "y error " + std::to_string(ELOOP)},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(follow_links(c.start)), c.end) << c.start;
}

// Once removed or kept, the guard leaves alone whatever stands under the name later.
TEST(FileReplaceTest, TemporaryFileIsRemovedUnlessKept) {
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

// A folder that cannot be opened for its flush leaves the rename in it unsure, and is told;
// one that this user may not read is left as it is, since no flush of it could ever be made.
TEST(FileReplaceTest, FlushFolder) {
  TempFolder folder;
  EXPECT_EQ(flush_folder(folder.path()), 0);
  EXPECT_EQ(flush_folder(folder.file("missing")), ENOENT);
  folder.write("file", "");
  EXPECT_EQ(flush_folder(folder.file("file")), ENOTDIR);
}

}  // namespace
}  // namespace tk
