// The numbered errors: what the table must be (sorted, each number and message once, every
// message shown, every number told in words).

#include "common/error.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "tests/fake_console_io.h"

namespace tk {
namespace {

TEST(ErrorTest, TheTableIsSortedWithEachNumberAndMessageOnce) {
  std::set<std::string> messages;
  for (std::size_t i = 0; i < std::size(kErrorTable); ++i) {
    const NumberedError& entry = kErrorTable[i];
    if (i > 0) {
      EXPECT_LT(kErrorTable[i - 1].code, entry.code) << "entry " << i;
    }
    EXPECT_TRUE(messages.insert(entry.message).second) << entry.message;
    EXPECT_TRUE(is_in_error_table(entry)) << entry.code;
    EXPECT_STREQ(error_message(entry), entry.message) << entry.code;
    EXPECT_STREQ(Error(entry).what(), entry.message) << entry.code;
  }
  // Numbers between, before and after the entries are not in it.
  for (int code : {0, 1, 19, 56, 63, 77, 1000, -5}) {
    EXPECT_FALSE(is_in_error_table(code)) << code;
    EXPECT_STREQ(error_message(code), "Unprintable error") << code;
  }
}

TEST(ErrorTest, EveryMessageIsShownWhole) {
  for (const NumberedError& entry : kErrorTable) {
    testing::FakeConsoleIo io;
    Console console(io);
    try {
      console.stop_with_message(Error(entry));
      ADD_FAILURE() << "no stop for " << entry.code;
    } catch (const Stop&) {
    }
    EXPECT_EQ(io.output(), std::string(entry.message) + "\nHit any key to return to system\n");
    EXPECT_EQ(io.told(), std::string(entry.words) + "\n");
  }
}

// The words follow the report as one line on standard error: every number has them, as whole
// sentences without a line end.
TEST(ErrorTest, EveryNumberOfTheTableHasItsWords) {
  for (const NumberedError& entry : kErrorTable) {
    std::string words = entry.words;
    EXPECT_FALSE(words.empty()) << entry.code;
    EXPECT_EQ(words.back(), '.') << entry.code;
    EXPECT_EQ(words.find('\n'), std::string::npos) << entry.code;
  }
}

}  // namespace
}  // namespace tk
