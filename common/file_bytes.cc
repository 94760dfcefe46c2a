// Whole files as bytes, over the platform's file operations.

#include "common/file_bytes.h"

#include <cerrno>
#include <cstring>

#include "common/error.h"
#include "common/platform/files.h"

namespace tk {

std::optional<std::string> read_file_bytes(const std::string& name) {
  platform::File file;
  try {
    file = platform::open_file(name, platform::OpenFor::kReading);
  } catch (const Error& e) {
    if (e.system_errno() == ENOENT) return std::nullopt;
    throw;
  }
  return platform::read_to_end(file);
}

namespace {

bool same_open_bytes(const platform::File& a, const platform::File& b) {
  platform::FileStatus a_status = platform::status_of(a);
  platform::FileStatus b_status = platform::status_of(b);
  // Only regular files are compared: a fifo or a device has no bytes to hold still.
  if (a_status.kind != platform::FileKind::kRegular ||
      b_status.kind != platform::FileKind::kRegular || a_status.size != b_status.size) {
    return false;
  }
  char a_buffer[4096];
  char b_buffer[4096];
  while (true) {
    std::size_t a_got = platform::read_fully(a, a_buffer, sizeof a_buffer);
    std::size_t b_got = platform::read_fully(b, b_buffer, sizeof b_buffer);
    if (a_got != b_got) return false;
    if (a_got == 0) return true;
    if (std::memcmp(a_buffer, b_buffer, a_got) != 0) return false;
  }
}

}  // namespace

bool same_bytes(const std::string& a, const std::string& b) {
  try {
    // Not waiting, so that a fifo in a name's place cannot hold the program at the open.
    platform::File a_file =
        platform::open_file(a, platform::OpenFor::kReading, platform::OpenWait::kNever);
    platform::File b_file =
        platform::open_file(b, platform::OpenFor::kReading, platform::OpenWait::kNever);
    return same_open_bytes(a_file, b_file);
  } catch (const Error&) {
    return false;
  }
}

void put_back_file(const std::string& name, const std::optional<std::string>& bytes) {
  if (!bytes) return platform::remove_file(name);
  platform::File file = platform::open_file(name, platform::OpenFor::kWritingEmptied);
  platform::write_all(file, *bytes);
  file.close();
}

}  // namespace tk
