// Whole files as bytes, over the platform's file operations.

#include "common/deck/file_bytes.h"

#include <cstring>

#include "common/error.h"
#include "common/platform/file_replace.h"
#include "common/platform/files.h"

namespace tk {

std::optional<std::string> read_file_bytes(const std::string& name) {
  platform::File file;
  try {
    file =
        platform::open_file(name, platform::OpenFor::kReading, platform::FileKinds::kRegularOnly);
  } catch (const Error& e) {
    if (platform::is_missing_file(e)) return std::nullopt;
    throw;
  }
  return platform::read_to_end(file);
}

bool file_holds(const std::string& name, std::string_view bytes) {
  try {
    // Only a regular file is compared: a fifo or a device has no bytes to hold still.
    platform::File file =
        platform::open_file(name, platform::OpenFor::kReading, platform::FileKinds::kRegularOnly);
    // Read to its end, so that a file longer than `bytes` is told apart.
    char buffer[4096];
    std::size_t done = 0;
    while (std::size_t got = platform::read_fully(file, buffer, sizeof buffer)) {
      if (got > bytes.size() - done || std::memcmp(buffer, bytes.data() + done, got) != 0) {
        return false;
      }
      done += got;
    }
    return done == bytes.size();
  } catch (const Error&) {
    return false;
  }
}

void put_back_file(const std::string& name, const std::optional<std::string>& bytes) {
  if (!bytes) return platform::remove_file(name);
  platform::File file =
      platform::open_file(name, platform::OpenFor::kWritingKept, platform::FileKinds::kRegularOnly);
  Overwrite progress;
  write_over(file, *bytes, progress);
  file.close();
}

}  // namespace tk
