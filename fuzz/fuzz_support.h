#ifndef TK_FUZZ_FUZZ_SUPPORT_H_
#define TK_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: a broken property reported with its input and kept as a finding,
// a console with no screen and no answers, and a file in memory that each input is written to.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/console/console_io.h"

namespace tk::fuzz {

/// Reports a broken property with the input's bytes escaped, then aborts so that libFuzzer
/// keeps the input as a finding.
[[noreturn]] inline void fail(const char* property, std::string_view input) {
  std::fprintf(stderr, "property broken: %s\ninput (%zu bytes): \"", property, input.size());
  for (unsigned char c : input) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", c);
    }
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

/// Checks one property of the result for `input`.
inline void check(bool holds, const char* property, std::string_view input) {
  if (!holds) fail(property, input);
}

/// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// A screen that drops what is written and a keyboard that has no answer: the targets use the
/// console only for its files.
class SilentConsoleIo : public ConsoleIo {
 public:
  void write(std::string_view) override {}
  void flush() override {}
  void tell(std::string_view) override {}
  AnswerStatus read_answer(int, std::string&) override { return AnswerStatus::kEndOfInput; }
  bool echo_answers() const override { return false; }
  void wait_key() override {}
  bool screen_is_terminal() const override { return false; }
  ScreenKind screen_kind() const override { return ScreenKind::kNotTerminal; }
};

/// A file in memory that each input is written to; the readers open it by its /proc name,
/// which gives every open its own position from the start.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("tk-fuzz", 0)) {
    if (fd_ < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd_); }

  /// Makes the file hold exactly `bytes`.
  void set(std::string_view bytes) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
  /// The bytes the file holds now.
  std::string get() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) std::abort();
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    return bytes;
  }
  /// The name under which the file opens.
  const std::string& name() const { return name_; }

 private:
  int fd_;
  std::string name_;
};

}  // namespace tk::fuzz

#endif  // TK_FUZZ_FUZZ_SUPPORT_H_
