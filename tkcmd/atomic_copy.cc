#include "tkcmd/atomic_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/error.h"

namespace tk::tkcmd {

namespace {

// A failure on its way out of the copy: the error number and the name the user gave.
struct Failure {
  int code;
  std::string name;
  std::string message;  // when the error table's message does not say enough
};

[[noreturn]] void fail(int code, const std::string& name) {
  throw Failure{code, name, ""};
}

[[noreturn]] void fail_errno(int system_errno, const std::string& name) {
  fail(error_code_for_errno(system_errno, name), name);
}

// Owns an open file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failure of the close itself (a late write error) is seen.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the rename has made it the destination.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  void remove_now() {
    ::unlink(path_.c_str());
    path_.clear();
  }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links from `path` to the name that a write through it would reach; that
// file may not exist yet (a link that points nowhere makes its target).
std::string follow_links(std::string path, const std::string& given) {
  // The same limit of links in a row as the system's own lookups.
  constexpr int kMaxLinks = 40;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(st.st_size > 0 ? st.st_size + 1 : 4096);
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) fail_errno(errno, given);
    if (static_cast<std::size_t>(length) >= target.size()) fail_errno(ENAMETOOLONG, given);
    std::string next(target.data(), length);
    if (next.empty()) fail_errno(ENOENT, given);
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  fail_errno(ELOOP, given);
}

mode_t current_umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Writes all of `bytes`; a failed write is the destination's error.
void write_all(int out, const char* bytes, std::size_t size, const std::string& destination) {
  for (std::size_t put = 0; put < size;) {
    ssize_t n = ::write(out, bytes + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno(errno, destination);
    }
    put += n;
  }
}

// Reads `in` from its start to its end, handing each piece to `out` when it is open, or
// gathering it all in `gathered`.
void read_all(int in, int out, std::string* gathered, const std::string& source,
              const std::string& destination) {
  if (::lseek(in, 0, SEEK_SET) < 0 && errno != ESPIPE) fail_errno(errno, source);
  std::vector<char> buffer(1 << 16);
  while (true) {
    ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      fail_errno(errno, source);
    }
    if (got == 0) return;
    if (out >= 0)
      write_all(out, buffer.data(), got, destination);
    else
      gathered->append(buffer.data(), got);
  }
}

void copy_bytes(int in, int out, const std::string& source, const std::string& destination) {
  read_all(in, out, nullptr, source, destination);
}

// Devices and pipes cannot be flushed and say so with EINVAL; that is no failure of the copy.
void flush_to_disk(int fd, const std::string& name) {
  if (::fsync(fd) != 0 && errno != EINVAL) fail_errno(errno, name);
}

// Writes over the existing file itself, as a plain copy does: used where no new file can be
// made beside it, and for destinations that are not regular files (a device stays a device).
void copy_in_place(int in, const std::string& target, const std::string& source,
                   const std::string& destination) {
  // The source is read whole first, so that a failed read leaves the destination untouched.
  std::string bytes;
  read_all(in, -1, &bytes, source, destination);
  Fd out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (out.get() < 0) fail_errno(errno, destination);
  write_all(out.get(), bytes.data(), bytes.size(), destination);
  flush_to_disk(out.get(), destination);
  if (out.close() != 0) fail_errno(errno, destination);
}

// After the rename the new content is in place; flushing the folder makes the rename itself
// survive a crash. A folder that cannot be opened for reading cannot be flushed by us at all.
void flush_folder(const std::string& folder, const std::string& destination) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return;
  flush_to_disk(dir.get(), destination);
}

bool refused_by_folder(int system_errno) {
  return system_errno == EACCES || system_errno == EPERM;
}

void copy_or_fail(const std::string& source, const std::string& destination) {
  // O_NONBLOCK keeps a named pipe without a writer from hanging the open; it is cleared at once.
  Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) fail_errno(errno, source);
  struct stat source_stat;
  if (::fstat(in.get(), &source_stat) != 0) fail_errno(errno, source);
  if (S_ISDIR(source_stat.st_mode)) fail(kPathFileAccessError, source);
  int flags = ::fcntl(in.get(), F_GETFL);
  if (flags < 0 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) fail_errno(errno, source);

  std::string target = follow_links(destination, destination);
  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists) {
    if (errno != ENOENT) fail_errno(errno, destination);
    // A name ending in "/" names a folder, and there is none.
    if (target.back() == '/') fail(kPathNotFound, destination);
  }
  mode_t mode = 0666 & ~current_umask();
  if (exists) {
    if (S_ISDIR(old.st_mode)) fail(kPathFileAccessError, destination);
    if (old.st_dev == source_stat.st_dev && old.st_ino == source_stat.st_ino)
      throw Failure{kDeviceIoError, destination, "File cannot be copied onto itself"};
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      fail_errno(errno, destination);
    if (!S_ISREG(old.st_mode)) return copy_in_place(in.get(), target, source, destination);
    mode = old.st_mode & 0777;
  }

  std::string folder = folder_of(target);
  std::string pattern = folder + "/.tkcmd-XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (exists && refused_by_folder(error))
      return copy_in_place(in.get(), target, source, destination);
    if (error == ENOENT || error == ENOTDIR) fail(kPathNotFound, destination);
    fail_errno(error, destination);
  }
  Fd out(fd);
  TemporaryFile temporary(pattern);
  copy_bytes(in.get(), out.get(), source, destination);
  if (::fchmod(out.get(), mode) != 0) fail_errno(errno, destination);
  // The replaced file's owner and group stay where the system lets us keep them.
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Giving the file away needs privileges; keeping its group often needs none.
    if (::fchown(out.get(), old.st_uid, old.st_gid) != 0 &&
        ::fchown(out.get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither is allowed: the new file is ours, with the old permission bits all the same.
    }
  }
  flush_to_disk(out.get(), destination);
  if (out.close() != 0) fail_errno(errno, destination);
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    int error = errno;
    // A sticky folder lets us make files but not replace another user's file.
    if (exists && refused_by_folder(error)) {
      temporary.remove_now();
      return copy_in_place(in.get(), target, source, destination);
    }
    fail_errno(error, destination);
  }
  temporary.keep();
  flush_folder(folder, destination);
}

}  // namespace

CopyResult copy_file(const std::string& source, const std::string& destination) {
  try {
    copy_or_fail(source, destination);
    return {};
  } catch (const Failure& failure) {
    std::string message = failure.message.empty() ? error_message(failure.code) : failure.message;
    return CopyResult{failure.code, message + " - " + failure.name};
  }
}

}  // namespace tk::tkcmd
