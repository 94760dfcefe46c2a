// The POSIX file layer where only POSIX has the means: symbolic links followed to the name a write
// reaches, failures raised as numbered errors with their errno (each errno mapped onto the error
// table), and the flush of a folder.

#include "common/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/platform/files_posix.h"
#include "tests/run_program.h"

namespace tk::platform {
namespace {

using testing::TempFolder;

// Each link is read relative to its own folder; a loop stops after as many links as the system
// follows and raises 64 with ELOOP.
std::string shown(const std::string& start) {
  try {
    return follow_links(start);
  } catch (const Error& e) {
    return "error " + std::to_string(e.code()) + " errno " + std::to_string(e.system_code());
  }
}

TEST(FilesTest, FollowLinksEndsAtTheNameAWriteReaches) {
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
      {at + "target", at + "target"},
      {at + "missing", at + "missing"},
      {at + "direct", at + "target"},
      {at + "chain", at + "sub/../target"},
      {at + "absolute", at + "target"},
      {at + "dangling", at + "sub/made"},
      {at + "x", "error 64 errno " + std::to_string(ELOOP)},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.start), c.end) << c.start;
}

// Every failure comes back as the numbered error with the system's errno kept: a full disk while
// writing, and a missing file told from a missing folder while opening.
// A link of /proc stands for an open file, whatever its text says (a pipe, a removed file):
// a write through it reaches that file, and never makes one under the text's name, not even
// in a shared folder, where the links on the way are otherwise followed by their text.
TEST(FilesTest, WritesThroughTheLinksOfProcReachTheOpenFile) {
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 01777), 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  folder.write("removed", "old");
  int removed = ::open(folder.file("removed").c_str(), O_RDWR);
  ASSERT_GE(removed, 0);
  ASSERT_EQ(unlink(folder.file("removed").c_str()), 0);
  for (int fd : {ends[1], removed}) {
    File file = open_file("/proc/self/fd/" + std::to_string(fd), OpenFor::kWritingEmptied);
    write_all(file, "new");
    file.close();
  }
  char bytes[8] = {};
  EXPECT_EQ(::read(ends[0], bytes, sizeof bytes), 3);
  EXPECT_EQ(std::string(bytes, 3), "new");
  EXPECT_EQ(::pread(removed, bytes, sizeof bytes, 0), 3);
  EXPECT_EQ(std::string(bytes, 3), "new");
  EXPECT_FALSE(folder.exists("removed (deleted)"));
  for (int fd : {ends[0], ends[1], removed}) ::close(fd);
}

TEST(FilesTest, FailuresAreNumberedErrorsWithTheirErrno) {
  TempFolder folder;
  struct Case {
    std::string what;
    std::function<void()> run;
    int code;
    int system_errno;
  };
  const std::vector<Case> cases = {
      {"write to a full disk",
       [] { write_all(open_file("/dev/full", OpenFor::kWritingKept), "x"); }, kDiskFull, ENOSPC},
      {"missing file", [&] { open_file(folder.file("missing"), OpenFor::kReading); }, kFileNotFound,
       ENOENT},
      {"missing folder", [&] { open_file(folder.file("none/missing"), OpenFor::kReading); },
       kPathNotFound, ENOENT},
      {"overwriting a missing file",
       [&] { open_file(folder.file("missing"), OpenFor::kOverwriting); }, kFileNotFound, ENOENT},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.system_code(), c.system_errno) << c.what;
    }
  }
  EXPECT_FALSE(folder.exists("missing"));
}

// A folder that cannot be opened for its flush leaves the rename in it unsure, and is told.
TEST(FilesTest, FlushFolder) {
  TempFolder folder;
  EXPECT_NO_THROW(flush_folder(folder.path()));
  folder.write("file", "");
  for (const char* name : {"missing", "file"}) {
    try {
      flush_folder(folder.file(name));
      ADD_FAILURE() << name << " was flushed";
    } catch (const Error& e) {
      EXPECT_EQ(e.system_code(), std::string(name) == "missing" ? ENOENT : ENOTDIR) << name;
    }
  }
}

TEST(FilesErrnoTest, AMissingFileIsToldFromAMissingFolder) {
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

TEST(FilesErrnoTest, ThrowSystemErrorKeepsTheErrnoAndTheMessage) {
  try {
    throw_system_error(ENOSPC, "deck.dek");
    FAIL() << "nothing raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), kDiskFull);
    EXPECT_EQ(e.system_code(), ENOSPC);
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

TEST(FilesErrnoTest, ErrnoMapsOntoTheErrorTable) {
  struct Case {
    int system_errno;
    int code;
  };
  const std::vector<Case> cases = {
      {ENOTDIR, kPathNotFound},
      {EACCES, kPermissionDenied},
      {EPERM, kPermissionDenied},
      {EROFS, kPermissionDenied},
      {ENOSPC, kDiskFull},
      {EFBIG, kDiskFull},
      {EDQUOT, kDiskFull},
      {EISDIR, kPathFileAccessError},
      {ENAMETOOLONG, kBadFileName},
      {ELOOP, kBadFileName},
      {EMFILE, kTooManyFiles},
      {ENFILE, kTooManyFiles},
      {EIO, kDeviceIoError},
      {EBADF, kDeviceIoError},
      // A name the file system cannot hold (a byte it refuses, a bad sequence) is a bad name.
      {EINVAL, kBadFileName},
      {EILSEQ, kBadFileName},
      // A fifo with no reader, or a device that is not there, cannot be written to now.
      {ENXIO, kDeviceUnavailable},
      {ENODEV, kDeviceUnavailable},
      {ETXTBSY, kPermissionDenied},
      {ENOMEM, kOutOfMemory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_code_for_errno(c.system_errno, "deck.dek"), c.code) << strerror(c.system_errno);
  }
}

}  // namespace
}  // namespace tk::platform
