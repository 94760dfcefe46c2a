// The Windows twins' conversions of names and their mapping of the system's error codes.

#include "common/platform/win32_helpers.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "common/error.h"

namespace tk::platform::win32 {
namespace {

struct ErrorCase {
  std::uint32_t windows_error;
  int code;
};

// The system's error codes that file and process calls give, with the number each stands for;
// where POSIX has the same failure, the number is the one its errno gets.
TEST(WindowsErrors, EachCodeHasItsNumberedError) {
  const ErrorCase cases[] = {
      {ERROR_FILE_NOT_FOUND, 53},
      {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_BAD_NETPATH, 76},
      {ERROR_BAD_NET_NAME, 76},
      {ERROR_DIRECTORY, 76},
      {ERROR_ACCESS_DENIED, 70},
      {ERROR_SHARING_VIOLATION, 70},
      {ERROR_LOCK_VIOLATION, 70},
      {ERROR_WRITE_PROTECT, 70},
      {ERROR_DELETE_PENDING, 70},
      {ERROR_USER_MAPPED_FILE, 70},
      {ERROR_DISK_FULL, 61},
      {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_FILE_TOO_LARGE, 61},
      {ERROR_INVALID_NAME, 64},
      {ERROR_BAD_PATHNAME, 64},
      {ERROR_FILENAME_EXCED_RANGE, 64},
      {ERROR_CANT_RESOLVE_FILENAME, 64},
      {ERROR_TOO_MANY_OPEN_FILES, 67},
      {ERROR_NOT_ENOUGH_MEMORY, 7},
      {ERROR_OUTOFMEMORY, 7},
      {ERROR_NO_SYSTEM_RESOURCES, 7},
      {ERROR_INVALID_DRIVE, 68},
      {ERROR_DEV_NOT_EXIST, 68},
      {ERROR_NOT_READY, 71},
      {ERROR_NO_MEDIA_IN_DRIVE, 71},
      {ERROR_CRC, 72},
      {ERROR_SECTOR_NOT_FOUND, 72},
      {ERROR_NOT_SAME_DEVICE, 75},
      {ERROR_ALREADY_EXISTS, 75},
      {ERROR_INVALID_HANDLE, 52},
      {ERROR_WRITE_FAULT, 57},
      {ERROR_READ_FAULT, 57},
      {ERROR_GEN_FAILURE, 57},
      {ERROR_BROKEN_PIPE, 57},
      {ERROR_IO_DEVICE, 57},
      {0xC0DE, 57},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(error_code_for_windows_error(c.windows_error), c.code)
        << "Windows error " << c.windows_error;
  }
}

TEST(WindowsErrors, TheRaisedErrorKeepsTheSystemsCode) {
  try {
    throw_windows_error(ERROR_SHARING_VIOLATION);
    FAIL() << "nothing raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), 70);
    EXPECT_EQ(e.system_code(), ERROR_SHARING_VIOLATION);
  }
}

TEST(WideNames, UtfEightRoundTripsAndBadBytesAreABadFileName) {
  const std::string name = "Gr\xC3\xBC\xC3\x9F Gott \xE2\x82\xAC \xF0\x9F\x82\xA1.DEK";
  const std::wstring expected = L"Gr\u00FC\u00DF Gott \u20AC \U0001F0A1.DEK";
  EXPECT_EQ(wide(name), expected);
  EXPECT_EQ(narrow(wide(name)), name);
  EXPECT_EQ(wide(""), L"");
  for (const std::string& bad : {std::string("\x81.DEK"), std::string("A\xC3"),
                                 std::string("\xED\xA0\x80"), std::string("A\0B", 3)}) {
    try {
      wide(bad);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(bad);
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), 64);
    }
  }
  EXPECT_EQ(narrow(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tk::platform::win32
