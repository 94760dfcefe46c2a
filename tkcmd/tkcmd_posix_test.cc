// tkcmd run on real files: copies and refusals with their numbered errors, the destination
// replaced whole or written in place, links and other users' files in shared folders, a file size
// limit, system faults and permissions.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk::tkcmd {
namespace {

using tk::testing::run_program;
using tk::testing::RunResult;
using tk::testing::TempFolder;

// One thing in the test folder before the run: a file with its bytes, a symbolic link with its
// target, or a folder. Folders are given their mode after everything else exists.
struct Entry {
  enum Kind { kFile, kLink, kFolder } kind;
  std::string name;
  std::string content;  // a file's bytes, a link's target
  mode_t mode = 0644;
};

Entry file(std::string name, std::string bytes, mode_t mode = 0644) {
  return {Entry::kFile, std::move(name), std::move(bytes), mode};
}
Entry link_to(std::string name, std::string target) {
  return {Entry::kLink, std::move(name), std::move(target), 0};
}
Entry folder(std::string name, mode_t mode = 0755) {
  return {Entry::kFolder, std::move(name), "", mode};
}

void make(const TempFolder& base, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    std::string path = base.file(e.name);
    if (e.kind == Entry::kFolder) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    } else if (e.kind == Entry::kLink) {
      ASSERT_EQ(symlink(e.content.c_str(), path.c_str()), 0) << path;
    } else {
      base.write(e.name, e.content);
      ASSERT_EQ(chmod(path.c_str(), e.mode), 0) << path;
    }
  }
  for (const Entry& e : entries) {
    if (e.kind == Entry::kFolder) {
      ASSERT_EQ(chmod(base.file(e.name).c_str(), e.mode), 0);
    }
  }
}

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

// Everything in the folder, one line each in name order: files with their permission bits and
// bytes, links with their targets, folders with their bits. Leftover files show up here too.
std::string folder_state(const TempFolder& base) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(base.path())) {
    std::string name = e.path().lexically_relative(base.path()).string();
    struct stat st;
    lstat(e.path().c_str(), &st);
    char bits[8];
    std::snprintf(bits, sizeof bits, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    if (S_ISLNK(st.st_mode))
      lines.push_back(name + " -> " + fs::read_symlink(e.path()).string());
    else if (S_ISDIR(st.st_mode))
      lines.push_back(name + "/ " + bits);
    else if (S_ISFIFO(st.st_mode))
      lines.push_back(name + " " + bits + " named pipe");
    // The owner's read bit, not access(): root, who may read anything, looks at these too.
    else if ((st.st_mode & S_IRUSR) == 0)
      lines.push_back(name + " " + bits + " unreadable");
    else
      lines.push_back(name + " " + bits + " \"" + escaped(tk::testing::read_file(e.path())) + "\"");
  }
  std::sort(lines.begin(), lines.end());
  std::string state;
  for (const std::string& line : lines) state += line + "\n";
  return state;
}

// The whole outcome of a run: exit status, both outputs and the folder afterwards.
std::string outcome(const RunResult& run, const TempFolder& base) {
  return "status " + std::to_string(run.status) + "\nout: " + escaped(run.output) +
         "\nerr: " + escaped(run.error_output) + "\n" + folder_state(base);
}

RunResult run_tkcmd(const TempFolder& base, std::vector<std::string> arguments) {
  tk::testing::RunOptions options;
  options.arguments = std::move(arguments);
  return run_program("tkcmd", base.path(), "", options);
}

struct Case {
  const char* what;
  std::vector<Entry> before;
  std::vector<std::string> arguments;
  const char* expected;  // the whole outcome
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    make(base, c.before);
    EXPECT_EQ(outcome(run_tkcmd(base, c.arguments), base), c.expected);
  }
}

class Tkcmd : public ::testing::Test {
 protected:
  // The mode of a new file depends on the umask, which the program inherits.
  void SetUp() override { old_umask_ = umask(022); }
  void TearDown() override { umask(old_umask_); }

 private:
  mode_t old_umask_ = 0;
};

TEST_F(Tkcmd, CopiesOrRefusesWithTheNumberedErrorAndLeavesTheRestAlone) {
  const std::string deck = "\r\n  Pos  Card\r\n201 A36H\r\n";
  run_cases({
      {"new destination",
       {file("deck.dek", deck)},
       {"/C", "copy deck.dek zolddeck.bak"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "deck.dek 644 \"\\r\\n  Pos  Card\\r\\n201 A36H\\r\\n\"\n"
       "zolddeck.bak 644 \"\\r\\n  Pos  Card\\r\\n201 A36H\\r\\n\"\n"},
      {"existing destination keeps its permission bits",
       {file("new", "new\n"), file("old", "old content\n", 0600)},
       {"/c", "COPY new old"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "new 644 \"new\\n\"\nold 600 \"new\\n\"\n"},
      {"names with blanks between double quotes",
       {file("my deck.dek", "deck\n"), file("#Ztktemp.xxx", "temp\n", 0640)},
       {"/C", "Copy   #Ztktemp.xxx   \"my deck.dek\""},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "#Ztktemp.xxx 640 \"temp\\n\"\nmy deck.dek 644 \"temp\\n\"\n"},
      {"empty source",
       {file("a", ""), file("b", "old\n")},
       {"/C", "copy a b"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "a 644 \"\"\nb 644 \"\"\n"},
      {"paths into a folder",
       {folder("sub"), file("sub/a", "a\n")},
       {"/C", "copy sub/a sub/b"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "sub/ 755\nsub/a 644 \"a\\n\"\nsub/b 644 \"a\\n\"\n"},
      {"symbolic link: the link stays, the file it points to is replaced",
       {folder("sub"), file("sub/target", "old\n", 0640), link_to("lnk", "sub/target"),
        file("a", "new\n")},
       {"/C", "copy a lnk"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "a 644 \"new\\n\"\nlnk -> sub/target\nsub/ 755\nsub/target 640 \"new\\n\"\n"},
      {"chain of links, relative to each link's folder",
       {folder("sub"), file("target", "old\n", 0600), link_to("sub/inner", "../target"),
        link_to("outer", "sub/inner"), file("a", "new\n")},
       {"/C", "copy a outer"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "a 644 \"new\\n\"\nouter -> sub/inner\nsub/ 755\nsub/inner -> ../target\n"
       "target 600 \"new\\n\"\n"},
      {"link that points nowhere: its target is made",
       {link_to("lnk", "made"), file("a", "new\n")},
       {"/C", "copy a lnk"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "a 644 \"new\\n\"\nlnk -> made\nmade 644 \"new\\n\"\n"},
      {"destination is a folder",
       {folder("dir"), file("a", "a\n")},
       {"/C", "copy a dir"},
       "status 75\nout: \nerr: Path/File access error - dir\\n\n"
       "a 644 \"a\\n\"\ndir/ 755\n"},
      {"destination is a link to a folder",
       {folder("dir"), link_to("lnk", "dir"), file("a", "a\n")},
       {"/C", "copy a lnk"},
       "status 75\nout: \nerr: Path/File access error - lnk\\n\n"
       "a 644 \"a\\n\"\ndir/ 755\nlnk -> dir\n"},
      {"source is a folder",
       {folder("dir"), file("b", "old\n")},
       {"/C", "copy dir b"},
       "status 75\nout: \nerr: Path/File access error - dir\\n\n"
       "b 644 \"old\\n\"\ndir/ 755\n"},
      {"missing source",
       {file("b", "old\n")},
       {"/C", "copy DECK.DEK b"},
       "status 53\nout: \nerr: File not found - DECK.DEK\\n\n"
       "b 644 \"old\\n\"\n"},
      // A message is for people: the names in it never drive a terminal, wherever it goes.
      {"missing source named with control and format characters",
       {file("b", "old\n")},
       {"/C", "copy X\x1b]0;PWNED\a\x1b[2J\xe2\x80\xae.DEK b"},
       "status 53\nout: \nerr: File not found - X^[]0;PWNED^G^[[2J<U+202E>.DEK\\n\n"
       "b 644 \"old\\n\"\n"},
      {"source in a missing folder",
       {file("b", "old\n")},
       {"/C", "copy nofolder/a b"},
       "status 76\nout: \nerr: Path not found - nofolder/a\\n\n"
       "b 644 \"old\\n\"\n"},
      {"destination in a missing folder",
       {file("a", "a\n")},
       {"/C", "copy a nofolder/b"},
       "status 76\nout: \nerr: Path not found - nofolder/b\\n\n"
       "a 644 \"a\\n\"\n"},
      {"destination under a file",
       {file("a", "a\n")},
       {"/C", "copy a a/b"},
       "status 76\nout: \nerr: Path not found - a/b\\n\n"
       "a 644 \"a\\n\"\n"},
      {"same file",
       {file("a", "a\n")},
       {"/C", "copy a a"},
       "status 57\nout: \nerr: File cannot be copied onto itself - a\\n\n"
       "a 644 \"a\\n\"\n"},
      {"same file through a link",
       {file("a", "a\n"), link_to("lnk", "a")},
       {"/C", "copy a lnk"},
       "status 57\nout: \nerr: File cannot be copied onto itself - lnk\\n\n"
       "a 644 \"a\\n\"\nlnk -> a\n"},
      {"loop of links",
       {file("a", "a\n"), link_to("x", "y"), link_to("y", "x")},
       {"/C", "copy a x"},
       "status 64\nout: \nerr: Bad file name - x\\n\n"
       "a 644 \"a\\n\"\nx -> y\ny -> x\n"},
      {"another command",
       {file("a", "a\n"), file("b", "old\n")},
       {"/C", "del a b"},
       "status 5\nout: \nerr: Unknown command - del\\n\n"
       "a 644 \"a\\n\"\nb 644 \"old\\n\"\n"},
      {"three names",
       {file("a", "a\n"), file("b", "old\n")},
       {"/C", "copy a b c"},
       "status 5\nout: \nerr: The copy command needs a source and a destination name\\n\n"
       "a 644 \"a\\n\"\nb 644 \"old\\n\"\n"},
      {"open double quote",
       {file("a", "a\n")},
       {"/C", "copy a \"b"},
       "status 5\nout: \nerr: Missing closing double quote in the command\\n\n"
       "a 644 \"a\\n\"\n"},
      {"no /C",
       {file("a", "a\n")},
       {"copy a b"},
       "status 5\nout: \nerr: Usage: tkcmd /C \"copy <source> <destination>\"\\n\n"
       "a 644 \"a\\n\"\n"},
      {"extra argument",
       {file("a", "a\n")},
       {"/C", "copy a b", "c"},
       "status 5\nout: \nerr: Usage: tkcmd /C \"copy <source> <destination>\"\\n\n"
       "a 644 \"a\\n\"\n"},
  });
}

// An in-place write would change the file that is already open; a rename leaves it alone.
TEST_F(Tkcmd, ReplacesTheDestinationByRenameNotByWritingIntoIt) {
  TempFolder base;
  make(base, {file("a", "new\n"), file("b", "old\n")});
  int held = open(base.file("b").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  RunResult run = run_tkcmd(base, {"/C", "copy a b"});
  char bytes[16] = {};
  ssize_t got = pread(held, bytes, sizeof bytes, 0);
  close(held);
  EXPECT_EQ(std::string(bytes, got > 0 ? got : 0), "old\n");
  EXPECT_EQ(outcome(run, base),
            "status 0\nout: 1 file copied.\\n\nerr: \na 644 \"new\\n\"\nb 644 \"new\\n\"\n");
}

// Only regular files are copied: a fifo that another program holds open, at either end, or a
// device would keep the copy waiting, or feed it without end, while interrupts are held back.
// Each is refused at once and nothing is written to it.
TEST_F(Tkcmd, CopiesOnlyRegularFiles) {
  struct KindCase {
    const char* command;
    std::string expected;
  };
  const std::vector<KindCase> cases = {
      {"copy a pipe", "status 75\nout: \nerr: Path/File access error - pipe\\n\n"},
      {"copy pipe b", "status 75\nout: \nerr: Path/File access error - pipe\\n\n"},
      {"copy /dev/zero b", "status 75\nout: \nerr: Path/File access error - /dev/zero\\n\n"},
      {"copy a zero", "status 75\nout: \nerr: Path/File access error - zero\\n\n"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.command);
    TempFolder base;
    make(base, {file("a", "new\n")});
    ASSERT_EQ(mkfifo(base.file("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", base.file("zero").c_str()), 0);
    // Both ends held open, so that neither open of the program would fail by itself.
    int reader = open(base.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    int writer = open(base.file("pipe").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    RunResult run = run_tkcmd(base, {"/C", c.command});
    char bytes[16] = {};
    ssize_t got = read(reader, bytes, sizeof bytes);
    close(reader);
    close(writer);
    EXPECT_LE(got, 0);
    EXPECT_EQ(outcome(run, base),
              c.expected + "a 644 \"new\\n\"\npipe 644 named pipe\nzero -> /dev/zero\n");
  }
}

TEST_F(Tkcmd, FileSizeLimitIsDiskFullAndLeavesTheOldDestinationWhole) {
  TempFolder base;
  make(base, {file("a", std::string(100000, 'x')), file("b", "old\n")});
  // The limit is inherited by the program; this process writes no file while it is set.
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  RunResult run = run_tkcmd(base, {"/C", "copy a b"});
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
  EXPECT_EQ(outcome(run, base),
            "status 61\nout: \nerr: Disk full - b\\n\n"
            "a 644 \"" +
                std::string(100000, 'x') + "\"\nb 644 \"old\\n\"\n");
}

// Faults that only a misbehaving system brings: each is reported with its number, and the
// destination keeps its old content where the copy did not reach it.
TEST_F(Tkcmd, SystemFaultsAreReported) {
  struct FaultCase {
    const char* what;
    std::string fault;  // for tests/fault_shim.cc
    const char* expected;
  };
  const std::vector<FaultCase> cases = {
      // A write that writes nothing, again and again, is a full disk, not a loop for ever.
      {"a write of nothing", "write .tkcmd-* 1 zero",
       "status 61\nout: \nerr: Disk full - b\\n\n"
       "a 644 \"new\\n\"\nb 644 \"old\\n\"\n"},
      // The new bytes may not be on the disk: nothing is replaced, and no temporary file stays.
      {"a flush of the new file that fails", "flush .tkcmd-* 1 EIO",
       "status 57\nout: \nerr: Device I/O error - b\\n\n"
       "a 644 \"new\\n\"\nb 644 \"old\\n\"\n"},
      // The copy is in place, but the rename may not survive a power cut: that is told.
      {"a folder that cannot be opened for its flush", "open-folder . 1 EIO",
       "status 57\nout: \nerr: Device I/O error - b (copied, but its folder could not be flushed "
       "to disk)\\n\na 644 \"new\\n\"\nb 644 \"new\\n\"\n"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    make(base, {file("a", "new\n"), file("b", "old\n")});
    tk::testing::RunOptions options;
    options.arguments = {"/C", "copy a b"};
    options.fault = c.fault;
    EXPECT_EQ(outcome(run_program("tkcmd", base.path(), "", options), base), c.expected);
  }
}

// Where the folder takes no new file, the copy is written into the destination itself; when the
// disk fills on the way, the destination gets its old bytes back, in the same file, and the
// message says so. Only a file that may be written but not read is left cut short, since its
// old bytes cannot be known, and that is said too.
TEST_F(Tkcmd, InPlaceCopyThatFailsPutsTheOldContentBack) {
  struct InPlaceCase {
    const char* what;
    std::string old_content;
    mode_t mode;
    std::string expected_message;
    std::string left;  // what the destination holds afterwards
  };
  const std::string big(6000, 'o');
  const std::vector<InPlaceCase> cases = {
      {"shorter than the limit", "old content\n", 0664,
       "Disk full - sub/b (its old content was put back)", "old content\n"},
      {"longer than the limit", big, 0664, "Disk full - sub/b (its old content was put back)", big},
      {"not readable", "old content\n", 0222,
       "Disk full - sub/b (its old content could not be put back)", std::string(4096, 'n')},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    make(base, {folder("sub", 0555), file("sub/b", c.old_content, c.mode),
                file("a", std::string(10000, 'n'))});
    base.share_with_unprivileged();
    struct stat before;
    ASSERT_EQ(stat(base.file("sub/b").c_str(), &before), 0);
    tk::testing::RunOptions options;
    options.arguments = {"/C", "copy a sub/b"};
    options.unprivileged = true;
    RunResult run;
    {
      tk::testing::FileSizeLimit limit(4096);
      run = run_program("tkcmd", base.path(), "", options);
    }
    EXPECT_EQ(run.status, 61);
    EXPECT_EQ(run.error_output, c.expected_message + "\n");
    // Compared by size first, so that a failure does not print thousands of bytes.
    std::string left = base.read("sub/b");
    EXPECT_EQ(left.size(), c.left.size());
    EXPECT_TRUE(left == c.left);
    struct stat after;
    ASSERT_EQ(stat(base.file("sub/b").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

// In a sticky folder that anyone may write (such as /tmp), a link of another user may have been
// planted to aim the copy at a file of ours: only links of the user who runs the copy, or of the
// folder's owner, are followed; any other is refused with 70 and nothing changes.
TEST_F(Tkcmd, LinksInASharedFolderAreFollowedOnlyForTheirTrustedOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link owned by another user needs root";
  constexpr unsigned kUser = tk::testing::kUnprivilegedId;
  constexpr unsigned kOtherUser = kUser - 1;
  struct LinkCase {
    const char* what;
    unsigned link_owner;
    const char* expected;
  };
  const std::vector<LinkCase> cases = {
      {"planted by another user", kOtherUser,
       "status 70\nout: \nerr: Permission denied - b\\n\n"
       "mine/ 755\nmine/notes 644 \"notes\\n\"\nshared/ 777\nshared/a 644 \"new\\n\"\n"
       "shared/b -> ../mine/notes\n"},
      {"the user's own link", kUser,
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "mine/ 755\nmine/notes 644 \"new\\n\"\nshared/ 777\nshared/a 644 \"new\\n\"\n"
       "shared/b -> ../mine/notes\n"},
      {"the folder owner's link", 0,
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "mine/ 755\nmine/notes 644 \"new\\n\"\nshared/ 777\nshared/a 644 \"new\\n\"\n"
       "shared/b -> ../mine/notes\n"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    // The shared folder belongs to root, the user's own folder and files to the user.
    ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
    make(base, {folder("mine"), file("mine/notes", "notes\n"), folder("shared", 01777),
                file("shared/a", "new\n"), link_to("shared/b", "../mine/notes")});
    for (const char* name : {"mine", "mine/notes", "shared/a"}) {
      ASSERT_EQ(lchown(base.file(name).c_str(), kUser, kUser), 0);
    }
    ASSERT_EQ(lchown(base.file("shared/b").c_str(), c.link_owner, c.link_owner), 0);
    tk::testing::RunOptions options;
    options.arguments = {"/C", "copy a b"};
    options.unprivileged = true;
    EXPECT_EQ(outcome(run_program("tkcmd", base.file("shared"), "", options), base), c.expected);
  }
}

// Another user's file in a sticky folder may be written but not replaced: the copy goes into
// the file itself, which keeps its inode and bits, and no temporary file is left.
TEST_F(Tkcmd, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  TempFolder base;
  make(base, {file("a", "new\n"), file("b", "old content\n", 0666)});
  ASSERT_EQ(
      lchown(base.file("a").c_str(), tk::testing::kUnprivilegedId, tk::testing::kUnprivilegedId),
      0);
  ASSERT_EQ(chmod(base.path().c_str(), 01777), 0);
  struct stat before;
  ASSERT_EQ(stat(base.file("b").c_str(), &before), 0);
  tk::testing::RunOptions options;
  options.arguments = {"/C", "copy a b"};
  options.unprivileged = true;
  EXPECT_EQ(outcome(run_program("tkcmd", base.path(), "", options), base),
            "status 0\nout: 1 file copied.\\n\nerr: \na 644 \"new\\n\"\nb 666 \"new\\n\"\n");
  struct stat after;
  ASSERT_EQ(stat(base.file("b").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
}

// A destination whose group is not the user's own keeps it, owner unchanged, after the copy.
TEST_F(Tkcmd, ReplacedDestinationKeepsItsGroup) {
  std::optional<gid_t> group = tk::testing::another_group();
  if (!group) GTEST_SKIP() << "the user belongs to no second group";
  TempFolder base;
  make(base, {file("a", "new\n"), file("b", "old\n", 0640)});
  ASSERT_EQ(chown(base.file("b").c_str(), static_cast<uid_t>(-1), *group), 0);
  EXPECT_EQ(outcome(run_tkcmd(base, {"/C", "copy a b"}), base),
            "status 0\nout: 1 file copied.\\n\nerr: \na 644 \"new\\n\"\nb 640 \"new\\n\"\n");
  struct stat after;
  ASSERT_EQ(stat(base.file("b").c_str(), &after), 0);
  EXPECT_EQ(after.st_gid, *group);
  EXPECT_EQ(after.st_uid, geteuid());
}

// Links are followed as the system follows them: 40 in a row, and no more (64).
TEST_F(Tkcmd, FortyLinksInARowAreFollowedAndNoMore) {
  for (int links : {40, 41}) {
    SCOPED_TRACE(links);
    TempFolder base;
    std::vector<Entry> entries = {file("a", "new\n"), file("target", "old\n")};
    for (int i = 1; i <= links; ++i) {
      entries.push_back(
          link_to("l" + std::to_string(i), i == links ? "target" : "l" + std::to_string(i + 1)));
    }
    make(base, entries);
    RunResult run = run_tkcmd(base, {"/C", "copy a l1"});
    EXPECT_EQ(run.status, links == 40 ? 0 : 64);
    EXPECT_EQ(run.error_output, links == 40 ? "" : "Bad file name - l1\n");
    EXPECT_EQ(base.read("target"), links == 40 ? "new\n" : "old\n");
  }
}

TEST_F(Tkcmd, PermissionsAreRespected) {
  // Root may write any file, so as root the program runs as an unprivileged user who owns the
  // folder and its files, just as a normal user owns their own.
  const std::vector<Case> cases = {
      {"read-only destination",
       {file("a", "new\n"), file("b", "old\n", 0444)},
       {"/C", "copy a b"},
       "status 70\nout: \nerr: Permission denied - b\\n\n"
       "a 644 \"new\\n\"\nb 444 \"old\\n\"\n"},
      {"unreadable source",
       {file("a", "new\n", 0200), file("b", "old\n")},
       {"/C", "copy a b"},
       "status 70\nout: \nerr: Permission denied - a\\n\n"
       "a 200 unreadable\nb 644 \"old\\n\"\n"},
      {"read-only folder, writable destination: copied in place",
       {folder("sub", 0555), file("sub/b", "old content\n", 0664), file("a", "new\n")},
       {"/C", "copy a sub/b"},
       "status 0\nout: 1 file copied.\\n\nerr: \n"
       "a 644 \"new\\n\"\nsub/ 555\nsub/b 664 \"new\\n\"\n"},
      {"read-only folder, new destination",
       {folder("sub", 0555), file("a", "new\n")},
       {"/C", "copy a sub/b"},
       "status 70\nout: \nerr: Permission denied - sub/b\\n\n"
       "a 644 \"new\\n\"\nsub/ 555\n"},
      {"read-only folder, read-only destination",
       {folder("sub", 0555), file("sub/b", "old\n", 0444), file("a", "new\n")},
       {"/C", "copy a sub/b"},
       "status 70\nout: \nerr: Permission denied - sub/b\\n\n"
       "a 644 \"new\\n\"\nsub/ 555\nsub/b 444 \"old\\n\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    make(base, c.before);
    base.share_with_unprivileged();
    tk::testing::RunOptions options;
    options.arguments = c.arguments;
    options.unprivileged = true;
    EXPECT_EQ(outcome(run_program("tkcmd", base.path(), "", options), base), c.expected);
  }
}

}  // namespace
}  // namespace tk::tkcmd
