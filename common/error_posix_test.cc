// The numbered errors that only POSIX can bring about on purpose: too many open files under a
// lowered limit, and each errno the system gives mapped onto the error table.

#include "common/error.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/text_file.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::TempFolder;

TEST(ErrorTest, TooManyOpenFilesAtAnOpen) {
  TempFolder folder;
  folder.write("deck.dek", "CoTkDeCk\r\n");
  // Raising the error once first lets a sanitizer runtime learn the type while it can still
  // open the descriptors its own checks need.
  try {
    throw Error(kTooManyFiles);
  } catch (const Error& e) {
    ASSERT_EQ(e.code(), kTooManyFiles);
  }
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 32;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  while (true) {
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    taken.push_back(fd);
  }
  int code = 0;
  {
    TextFiles files;
    try {
      files.open(folder.file("deck.dek"), FileMode::kInput, 1);
    } catch (const Error& e) {
      code = e.code();
    }
  }
  for (int fd : taken) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(code, kTooManyFiles);
}

TEST(ErrorTest, ErrnoMapsOntoTheErrorTable) {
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
}  // namespace tk
