// The numbered errors: the messages of the table.

#include "common/error.h"

#include <vector>

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(ErrorTest, MessagesOfTheTable) {
  struct Case {
    int code;
    const char* message;
  };
  const std::vector<Case> cases = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {14, "Out of string space"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      // A number outside the table.
      {19, "Unprintable error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(error_message(c.code), c.message) << c.code;
}

}  // namespace
}  // namespace tk
