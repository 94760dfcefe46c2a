// The state file on POSIX: only its owner may read it, whatever the umask or the old file's
// mode, and a link or a fifo in its place is never read.

#include "sealer/state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/error.h"
#include "sealer/vectors_test_helper.h"
#include "tests/run_program.h"

namespace tk::sealer {
namespace {

using testing::published_player;

unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(StatePosix, OnlyTheOwnerMayReadIt) {
  tk::testing::TempFolder folder;
  const std::string path = folder.file("GAME1.DEK.seal");
  mode_t saved = ::umask(0);
  save_state(path, published_player('B'), true);
  EXPECT_EQ(mode_of(path), 0600u);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  save_state(path, published_player('B'));
  ::umask(saved);
  EXPECT_EQ(mode_of(path), 0600u);
}

TEST(StatePosix, NeverReadsALinkOrAFifo) {
  tk::testing::TempFolder folder;
  save_state(folder.file("real.seal"), published_player('B'), true);
  ASSERT_EQ(::symlink("real.seal", folder.file("link.seal").c_str()), 0);
  ASSERT_EQ(::mkfifo(folder.file("fifo.seal").c_str(), 0600), 0);
  for (const char* name : {"link.seal", "fifo.seal"}) {
    try {
      load_state(folder.file(name));
      ADD_FAILURE() << name << " was read";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), kPathFileAccessError) << name;
    }
  }
}

}  // namespace
}  // namespace tk::sealer
