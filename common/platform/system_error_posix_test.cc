// Each errno the system gives mapped onto the error table, a missing file told from a missing
// folder, and the errno kept in a raised error.

#include "common/platform/system_error_posix.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/run_program.h"

namespace tk::platform {
namespace {

using testing::TempFolder;

TEST(SystemErrorTest, AMissingFileIsToldFromAMissingFolder) {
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

TEST(SystemErrorTest, ThrowSystemErrorKeepsTheErrnoAndTheMessage) {
  try {
    throw_system_error(ENOSPC, "deck.dek");
    FAIL() << "nothing raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), kDiskFull);
    EXPECT_EQ(e.system_code(), ENOSPC);
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

TEST(SystemErrorTest, ErrnoMapsOntoTheErrorTable) {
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
