// The generator's tests that need POSIX: a file size limit, permission bits, other users and
// symbolic links.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/generator_test_files.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::generator {
namespace {

using tk::testing::FileSizeLimit;
using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

using namespace screens;

TEST(GeneratorTest, DiskFullWhileWritingLeavesThePartialFile) {
  TempFolder folder;
  RunResult run;
  {
    FileSizeLimit limit(4096);
    run = tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n");
  }
  EXPECT_EQ(run.output, banner() + seed_question("1") + name_question("GAME1.DEK") +
                            "Unrecoverable error-- 61 \nHit any key to return to system\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder_contents(folder),
            (Files{{"GAME1.DEK", deck_file("GAME1.DEK", 1, " 1 ").substr(0, 4096)}}));
}

// An existing deck file is replaced only by a whole new one, which takes over its permission
// bits; through symbolic links the file they reach is replaced and the links stay. Where the
// folder takes no new file, or lets the new one not replace the old, it is written in place.
TEST(GeneratorTest, OverwritingReplacesTheOldDeckFileWhole) {
  enum class Setting {
    kOurFolder,
    kReadOnlyFolder,  // the program's user may write the deck file but make no file beside it
    kStickyFolder,    // anyone may make files, but the deck file belongs to another user
  };
  struct OverwriteCase {
    const char* label;
    Files before;       // the old deck file is `real`, added to these
    std::string name;   // the name typed, upper case so that the messages show it as typed
    std::string real;   // the file that holds the deck, reached through `name`
    mode_t mode;        // the permission bits of `real`
    rlim_t size_limit;  // 0: none; otherwise the disk is full before the deck is written
    Setting setting;
    Files after;  // besides `real`, which holds the old or the new deck
  };
  const std::string link = kLinkMark;
  const std::vector<OverwriteCase> cases = {
      {"plain file", {}, "GAME.DEK", "GAME.DEK", 0640, 0, Setting::kOurFolder, {}},
      {"bits beyond the creation mask",
       {},
       "GAME.DEK",
       "GAME.DEK",
       0666,
       0,
       Setting::kOurFolder,
       {}},
      {"full disk", {}, "GAME.DEK", "GAME.DEK", 0640, 8192, Setting::kOurFolder, {}},
      {"a link to the deck file",
       {{"LINK.DEK", link + "GAME.DEK"}},
       "LINK.DEK",
       "GAME.DEK",
       0604,
       0,
       Setting::kOurFolder,
       {{"LINK.DEK", link + "GAME.DEK"}}},
      {"full disk through a chain of links into a subfolder",
       {{"LINK.DEK", link + "SUB/NEXT.DEK"},
        {"SUB", kFolderMark},
        {"SUB/NEXT.DEK", link + "GAME.DEK"}},
       "LINK.DEK",
       "SUB/GAME.DEK",
       0600,
       8192,
       Setting::kOurFolder,
       {{"LINK.DEK", link + "SUB/NEXT.DEK"},
        {"SUB", kFolderMark},
        {"SUB/NEXT.DEK", link + "GAME.DEK"}}},
      {"full disk through a link in a subfolder that points up",
       {{"SUB", kFolderMark}, {"SUB/UP.DEK", link + "../GAME.DEK"}},
       "SUB/UP.DEK",
       "GAME.DEK",
       0640,
       8192,
       Setting::kOurFolder,
       {{"SUB", kFolderMark}, {"SUB/UP.DEK", link + "../GAME.DEK"}}},
      {"a folder that takes no new file",
       {},
       "GAME.DEK",
       "GAME.DEK",
       0644,
       0,
       Setting::kReadOnlyFolder,
       {}},
      {"another user's deck file in a sticky folder",
       {},
       "GAME.DEK",
       "GAME.DEK",
       0666,
       0,
       Setting::kStickyFolder,
       {}},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    make_files(folder, c.before);
    const std::string old_deck = deck_file(c.name, 1, " 1 ");
    folder.write(c.real, old_deck);
    ASSERT_EQ(chmod(folder.file(c.real).c_str(), c.mode), 0);
    RunOptions options;
    if (c.setting != Setting::kOurFolder) {
      options.unprivileged = true;
      if (c.setting == Setting::kReadOnlyFolder) folder.share_with_unprivileged();
      ASSERT_EQ(chmod(folder.path().c_str(), c.setting == Setting::kReadOnlyFolder ? 0555 : 01777),
                0);
    }
    RunResult run;
    {
      std::optional<FileSizeLimit> limit;
      if (c.size_limit != 0) limit.emplace(c.size_limit);
      run = tk::testing::run_program("tkdkgen", folder.path(), "2\n" + c.name + "\ny\n", options);
    }
    const bool full = c.size_limit != 0;
    EXPECT_EQ(run.output, banner() + seed_question("2") + name_question(c.name) +
                              file_exists(c.name, "y") +
                              (full ? "Unrecoverable error-- 61 \nHit any key to return to system\n"
                                    : final_message(c.name, " 2 ")));
    EXPECT_EQ(run.status, full ? 1 : 0);
    Files after = c.after;
    after[c.real] = full ? old_deck : deck_file(c.name, 2, " 2 ");
    EXPECT_EQ(folder_contents(folder), after);
    struct stat st;
    ASSERT_EQ(stat(folder.file(c.real).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
  }
}

// A deck file whose group is not the user's own keeps it, owner unchanged, when overwritten.
TEST(GeneratorTest, OverwrittenDeckFileKeepsItsGroup) {
  std::optional<gid_t> group = tk::testing::another_group();
  if (!group) GTEST_SKIP() << "the user belongs to no second group";
  TempFolder folder;
  folder.write("GAME.DEK", "old\r\n");
  ASSERT_EQ(chmod(folder.file("GAME.DEK").c_str(), 0640), 0);
  ASSERT_EQ(chown(folder.file("GAME.DEK").c_str(), static_cast<uid_t>(-1), *group), 0);
  RunResult run = tk::testing::run_program("tkdkgen", folder.path(), "2\nGAME.DEK\ny\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder_contents(folder), (Files{{"GAME.DEK", deck_file("GAME.DEK", 2, " 2 ")}}));
  struct stat st;
  ASSERT_EQ(stat(folder.file("GAME.DEK").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, *group);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// In a sticky folder that anyone may write, another user plants the deck file's name as a link
// to a file of the player's: overwriting it is refused with 70, and no file changes. Where the
// system's own protection of such links is on, the existence test is refused already.
TEST(GeneratorTest, LinkPlantedInASharedFolderIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link owned by another user needs root";
  constexpr unsigned kUser = tk::testing::kUnprivilegedId;
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  make_files(folder, {{"MINE", kFolderMark},
                      {"MINE/NOTES", "notes\r\n"},
                      {"SHARED", kFolderMark},
                      {"SHARED/GAME.DEK", kLinkMark + "../MINE/NOTES"}});
  ASSERT_EQ(chmod(folder.file("SHARED").c_str(), 01777), 0);
  for (const char* name : {"MINE", "MINE/NOTES"}) {
    ASSERT_EQ(lchown(folder.file(name).c_str(), kUser, kUser), 0);
  }
  ASSERT_EQ(lchown(folder.file("SHARED/GAME.DEK").c_str(), kUser - 1, kUser - 1), 0);
  const bool protected_links = tk::testing::read_file("/proc/sys/fs/protected_symlinks") == "1\n";
  RunOptions options;
  options.unprivileged = true;
  RunResult run =
      tk::testing::run_program("tkdkgen", folder.file("SHARED"), "2\nGAME.DEK\ny\n", options);
  EXPECT_EQ(run.output, banner() + seed_question("2") + name_question("GAME.DEK") +
                            (protected_links ? "" : file_exists("GAME.DEK", "y")) +
                            "Unrecoverable error-- 70 \nHit any key to return to system\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder_contents(folder), (Files{{"MINE", kFolderMark},
                                            {"MINE/NOTES", "notes\r\n"},
                                            {"SHARED", kFolderMark},
                                            {"SHARED/GAME.DEK", kLinkMark + "../MINE/NOTES"}}));
}

// The new deck file is renamed into place, but its folder cannot be opened to flush the rename
// to the disk: the rename may not survive a power cut, so the run reports it.
TEST(GeneratorTest, FolderThatCannotBeFlushedIsReported) {
  TempFolder folder;
  folder.write("GAME.DEK", "old\r\n");
  RunOptions options;
  options.fault = "open-folder . 1 EIO";
  RunResult run = tk::testing::run_program("tkdkgen", folder.path(), "2\nGAME.DEK\ny\n", options);
  EXPECT_EQ(run.output, banner() + seed_question("2") + name_question("GAME.DEK") +
                            file_exists("GAME.DEK", "y") +
                            "Unrecoverable error-- 57 \nHit any key to return to system\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder_contents(folder), (Files{{"GAME.DEK", deck_file("GAME.DEK", 2, " 2 ")}}));
}

}  // namespace
}  // namespace tk::generator
