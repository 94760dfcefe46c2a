// The text files where only POSIX can try them: names given to the system byte for byte, and
// fifos and devices that must never hold an open.

#include "common/console/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "tests/error_of.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::error_of;
using testing::TempFolder;

TEST(TextFilesTest, NamesReachTheSystemExactlyAsGiven) {
  struct Case {
    std::string name;
    std::string other;  // a name the system must not have been given instead
  };
  const Case cases[] = {
      {"\xe9t\xe9.dek", "\xc9T\xc9.DEK"},
      {"deck ", "deck"},
      {" deck", "deck"},
      {"game1.dek", "GAME1.DEK"},
      {"a,b \"c\"", "a"},
      {std::string(255, 'n'), std::string(254, 'n')},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    TextFiles files;
    files.open(folder.file(c.name), FileMode::kOutput, 2);
    files.write(2, "card\r\n");
    files.close(2);
    files.open(folder.file(c.name), FileMode::kAppend, 3);
    files.write(3, "more\r\n");
    files.close(3);
    files.open(folder.file(c.name), FileMode::kInput, 1);
    std::vector<std::string> lines;
    while (!files.at_end_of_file(1)) lines.push_back(files.read_line(1));
    files.close(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"card", "more"})) << c.name;
    EXPECT_FALSE(folder.exists(c.other)) << c.name;
  }
}

TEST(TextFilesTest, AFifoOrADeviceNeverHoldsTheOpen) {
  struct Case {
    const char* what;
    const char* name;  // in the folder, or an absolute path
    FileMode mode;
    bool reader;           // a program reads the fifo's other end
    int code;              // raised by the open
    std::string received;  // what the reader got, or what reading the file gave
  };
  const Case cases[] = {
      {"fifo nobody writes, read", "fifo", FileMode::kInput, false, 0, ""},
      {"fifo nobody reads, written", "fifo", FileMode::kOutput, false, kDeviceUnavailable, ""},
      {"fifo nobody reads, appended", "fifo", FileMode::kAppend, false, kDeviceUnavailable, ""},
      {"fifo with a reader, written", "fifo", FileMode::kOutput, true, 0, "card\r\n"},
      {"fifo with a reader, appended", "fifo", FileMode::kAppend, true, 0, "card\r\n"},
      {"null device, read", "/dev/null", FileMode::kInput, false, 0, ""},
      {"null device, written", "/dev/null", FileMode::kOutput, false, 0, ""},
      {"null device, appended", "/dev/null", FileMode::kAppend, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = c.name[0] == '/' ? c.name : folder.file(c.name);
    if (c.name[0] != '/') {
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    }
    int reader = c.reader ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    TextFiles files;
    EXPECT_EQ(error_of([&] { files.open(path, c.mode, 1); }), c.code);
    std::string received;
    if (files.is_open(1) && c.mode == FileMode::kInput) {
      while (!files.at_end_of_file(1)) received += files.read_line(1) + "\n";
    } else if (files.is_open(1)) {
      files.write(1, "card\r\n");
      files.close(1);
    }
    if (reader >= 0) {
      char buffer[64];
      ssize_t got = ::read(reader, buffer, sizeof buffer);
      if (got > 0) received.assign(buffer, static_cast<std::size_t>(got));
      ::close(reader);
    }
    EXPECT_EQ(received, c.received);
  }
}

}  // namespace
}  // namespace tk
