// The numbered error that only POSIX can bring about on purpose: too many open files under a
// lowered limit.

#include "common/error.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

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

}  // namespace
}  // namespace tk
