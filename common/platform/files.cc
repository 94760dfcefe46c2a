// The parts of the file operations that are the same on every system: a File's making and
// handing on, the whole reads built on read_some and the write that needs no count. Each system's
// twin holds the rest.

#include <utility>
#include <vector>

#include "common/platform/files.h"

namespace tk::platform {

File::File(NativeHandle handle, std::string name, bool borrowed)
    : handle_(handle), name_(std::move(name)), borrowed_(borrowed) {}

File::File(File&& other) noexcept
    : handle_(other.handle_), name_(std::move(other.name_)), borrowed_(other.borrowed_) {
  other.handle_ = kNoHandle;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file this one held goes with `closing`, whose end closes it as every File's end does.
    File closing(std::move(*this));
    handle_ = other.handle_;
    name_ = std::move(other.name_);
    borrowed_ = other.borrowed_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

File borrowed_file(NativeHandle handle) {
  return File(handle, "", true);
}

void write_all(const File& file, std::string_view bytes) {
  std::size_t written = 0;
  write_all(file, bytes, written);
}

std::size_t read_fully(const File& file, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    std::size_t got = read_some(file, buffer + done, size - done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::string read_to_end(const File& file) {
  std::string bytes;
  std::vector<char> buffer(1 << 16);
  while (std::size_t got = read_some(file, buffer.data(), buffer.size())) {
    bytes.append(buffer.data(), got);
  }
  return bytes;
}

}  // namespace tk::platform
