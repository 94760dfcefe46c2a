#include "tkcmd/atomic_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/file_replace.h"

namespace tk::tkcmd {

namespace {

// A failure on its way out of the copy: the error number and the name the user gave.
struct Failure {
  int code;
  std::string name;
  std::string message;  // when the error table's message does not say enough
  std::string note;     // what the failure left behind, when the user must know it
};

[[noreturn]] void fail(int code, const std::string& name) {
  throw Failure{code, name, "", ""};
}

[[noreturn]] void fail_errno(int system_errno, const std::string& name) {
  fail(error_code_for_errno(system_errno, name), name);
}

// Follows symbolic links from `path` to the name that a write through it would reach; that
// file may not exist yet (a link that points nowhere makes its target).
std::string follow_links_or_fail(const std::string& path, const std::string& given) {
  LinkEnd end = follow_links(path);
  if (end.error != 0) fail_errno(end.error, given);
  return end.path;
}

mode_t current_umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Writes all of `bytes`; a failed write is the destination's error, and a write that takes
// nothing is a full disk, as everywhere in the suite.
// `put` counts the bytes written, also when the write fails on the way.
void write_all(int out, const char* bytes, std::size_t size, const std::string& destination,
               std::size_t& put) {
  for (put = 0; put < size;) {
    ssize_t n = ::write(out, bytes + put, size - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno(errno, destination);
    }
    if (n == 0) fail_errno(ENOSPC, destination);
    put += n;
  }
}

void write_all(int out, const char* bytes, std::size_t size, const std::string& destination) {
  std::size_t put = 0;
  write_all(out, bytes, size, destination, put);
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

// How far a write over a regular file got before it failed.
struct Overwrite {
  std::size_t written = 0;  // bytes written from the start
  bool cut = false;         // the file has been cut to the new length
};

// Writes the first `size` bytes of `bytes` over the regular file open on `fd` from its start,
// cuts the file to `length` and flushes it.
void write_over(int fd, const std::string& bytes, std::size_t size, off_t length,
                const std::string& destination, Overwrite& progress) {
  if (::lseek(fd, 0, SEEK_SET) < 0) fail_errno(errno, destination);
  write_all(fd, bytes.data(), size, destination, progress.written);
  if (::ftruncate(fd, length) != 0) fail_errno(errno, destination);
  progress.cut = true;
  flush_to_disk(fd, destination);
}

// Puts the old bytes back after a failed write over the file: only the start that the new
// bytes reached, and the length, differ from them, so little has to be written again and a
// full disk does not stand in the way. True when the file holds its old bytes again.
bool put_back(int fd, const std::string& old, const Overwrite& failed,
              const std::string& destination) {
  std::size_t size = failed.cut ? old.size() : std::min(failed.written, old.size());
  Overwrite again;
  try {
    write_over(fd, old, size, static_cast<off_t>(old.size()), destination, again);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Writes over the existing file itself, as a plain copy does: used where no new file can be
// made beside it, and for destinations that are not regular files (a device stays a device).
// A regular file is never emptied first, and when the new bytes cannot all be written its old
// bytes are put back; the message says whether that worked. Only a kill on the way can leave
// it holding part of each.
void copy_in_place(int in, const std::string& target, const std::string& source,
                   const std::string& destination, bool regular) {
  // The source is read whole first, so that a failed read leaves the destination untouched.
  std::string bytes;
  read_all(in, -1, &bytes, source, destination);
  if (!regular) {
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0) fail_errno(errno, destination);
    write_all(out.get(), bytes.data(), bytes.size(), destination);
    flush_to_disk(out.get(), destination);
    if (out.close() != 0) fail_errno(errno, destination);
    return;
  }
  // A file that may be written but not read is written all the same; its old bytes are then
  // not known and cannot be put back.
  int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  const bool readable = fd >= 0;
  if (!readable && errno == EACCES) fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  FileDescriptor out(fd);
  if (out.get() < 0) fail_errno(errno, destination);
  std::optional<std::string> old;
  if (readable) read_all(out.get(), -1, &old.emplace(), destination, destination);
  Overwrite progress;
  try {
    write_over(out.get(), bytes, bytes.size(), static_cast<off_t>(bytes.size()), destination,
               progress);
  } catch (Failure& failure) {
    bool restored = old && put_back(out.get(), *old, progress, destination);
    failure.note =
        restored ? " (its old content was put back)" : " (its old content could not be put back)";
    throw;
  }
  if (out.close() != 0) fail_errno(errno, destination);
}

bool refused_by_folder(int system_errno) {
  return system_errno == EACCES || system_errno == EPERM;
}

void copy_or_fail(const std::string& source, const std::string& destination) {
  // O_NONBLOCK keeps a named pipe without a writer from hanging the open; it is cleared at once.
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) fail_errno(errno, source);
  struct stat source_stat;
  if (::fstat(in.get(), &source_stat) != 0) fail_errno(errno, source);
  if (S_ISDIR(source_stat.st_mode)) fail(kPathFileAccessError, source);
  int flags = ::fcntl(in.get(), F_GETFL);
  if (flags < 0 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) fail_errno(errno, source);

  std::string target = follow_links_or_fail(destination, destination);
  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists) {
    if (errno != ENOENT) fail_errno(errno, destination);
    // A name ending in "/" names a folder, and there is none.
    if (target.back() == '/') fail(kPathNotFound, destination);
  }
  if (exists) {
    if (S_ISDIR(old.st_mode)) fail(kPathFileAccessError, destination);
    if (old.st_dev == source_stat.st_dev && old.st_ino == source_stat.st_ino)
      throw Failure{kDeviceIoError, destination, "File cannot be copied onto itself", ""};
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      fail_errno(errno, destination);
    if (!S_ISREG(old.st_mode)) return copy_in_place(in.get(), target, source, destination, false);
  }

  std::string folder = folder_of(target);
  std::string pattern = folder + "/.tkcmd-XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (exists && refused_by_folder(error))
      return copy_in_place(in.get(), target, source, destination, true);
    if (error == ENOENT || error == ENOTDIR) fail(kPathNotFound, destination);
    fail_errno(error, destination);
  }
  FileDescriptor out(fd);
  TemporaryFile temporary(pattern);
  copy_bytes(in.get(), out.get(), source, destination);
  // A replaced file's owner, group and bits stay where the system lets us keep them; a new
  // file gets the bits that the umask leaves, as a file made by an open would.
  if (exists) {
    if (int error = copy_owner_and_mode(out.get(), old)) fail_errno(error, destination);
  } else if (::fchmod(out.get(), 0666 & ~current_umask()) != 0) {
    fail_errno(errno, destination);
  }
  flush_to_disk(out.get(), destination);
  if (out.close() != 0) fail_errno(errno, destination);
  if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
    int error = errno;
    // A sticky folder lets us make files but not replace another user's file.
    if (exists && refused_by_folder(error)) {
      temporary.remove();
      return copy_in_place(in.get(), target, source, destination, true);
    }
    fail_errno(error, destination);
  }
  temporary.keep();
  // After the rename the new content is in place; flushing the folder makes the rename itself
  // survive a crash.
  if (int error = flush_folder(folder)) {
    throw Failure{error_code_for_errno(error, destination), destination, "",
                  " (copied, but its folder could not be flushed to disk)"};
  }
}

}  // namespace

CopyResult copy_file(const std::string& source, const std::string& destination) {
  try {
    copy_or_fail(source, destination);
    return {};
  } catch (const Failure& failure) {
    std::string message = failure.message.empty() ? error_message(failure.code) : failure.message;
    return CopyResult{failure.code, message + " - " + failure.name + failure.note};
  }
}

}  // namespace tk::tkcmd
