// Files, folders and the standard streams on a POSIX system: descriptors, stat, symbolic links,
// mkostemp and fsync; and which numbered error each errno stands for.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/error.h"
#include "common/platform/files.h"
#include "common/platform/files_posix.h"

namespace tk::platform {

namespace {

int descriptor(const File& file) {
  return static_cast<int>(file.handle());
}

[[noreturn]] void fail(const File& file) {
  throw_system_error(errno, file.name());
}

// A stream that whoever shares it left non-blocking is waited for as a blocking one would be;
// true when it is ready, false (errno set) when the wait itself failed or nothing was to wait.
bool waited_until_ready(const File& file, short events) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{descriptor(file), events, 0};
  int saved_errno = errno;
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  errno = saved_errno;
  return true;
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISLNK(mode)) return FileKind::kLink;
  return FileKind::kOther;
}

FileStatus status_from(const struct stat& st) {
  FileStatus status;
  status.kind = kind_of(st.st_mode);
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  status.owner = st.st_uid;
  status.group = st.st_gid;
  status.permissions = st.st_mode & 0777;
  return status;
}

int open_flags(OpenFor purpose) {
  switch (purpose) {
    case OpenFor::kReading:
      return O_RDONLY;
    case OpenFor::kWritingEmptied:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenFor::kWritingKept:
      return O_WRONLY | O_CREAT;
    case OpenFor::kReadingAndWritingKept:
      return O_RDWR | O_CREAT;
    case OpenFor::kOverwriting:
      return O_WRONLY | O_TRUNC;
    case OpenFor::kCreatingNew:
      // Exclusive, so that neither a file made meanwhile nor a link is ever written through.
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

File::~File() {
  // Linux lets the descriptor go even when close reports a failure, so it is never closed twice.
  if (is_open() && !borrowed_) ::close(descriptor(*this));
}

void File::close() {
  int fd = descriptor(*this);
  bool borrowed = borrowed_;
  handle_ = kNoHandle;
  if (borrowed) return;
  // An interrupted close has closed the descriptor all the same; only a real failure counts.
  if (::close(fd) != 0 && errno != EINTR) throw_system_error(errno, name_);
}

File standard_stream(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return File(STDIN_FILENO, "", true);
    case StandardStream::kOutput:
      return File(STDOUT_FILENO, "", true);
    case StandardStream::kError:
      return File(STDERR_FILENO, "", true);
  }
  return File();
}

namespace {

// The standard streams that the program was started without, by descriptor.
bool missing_streams[3] = {false, false, false};

}  // namespace

bool started_without(StandardStream stream) noexcept {
  switch (stream) {
    case StandardStream::kInput:
      return missing_streams[STDIN_FILENO];
    case StandardStream::kOutput:
      return missing_streams[STDOUT_FILENO];
    case StandardStream::kError:
      return missing_streams[STDERR_FILENO];
  }
  return false;
}

void open_missing_standard_streams() noexcept {
  // One poll tells which of the three are closed: a closed one is reported as not valid.
  pollfd streams[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  int ready;
  do {
    ready = ::poll(streams, 3, 0);
  } while (ready < 0 && errno == EINTR);
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    bool closed = ready < 0 ? ::fcntl(fd, F_GETFD) == -1 && errno == EBADF
                            : (streams[fd].revents & POLLNVAL) != 0;
    if (!closed) continue;
    missing_streams[fd] = true;
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

namespace {

bool writes(OpenFor purpose) {
  return purpose != OpenFor::kReading;
}

// True when `path` stands in a sticky folder that anyone may write, such as /tmp; the
// folder's owner is then put in `owner`.
bool in_shared_folder(const std::string& path, uid_t& owner) {
  struct stat folder;
  if (::stat(folder_of(path).c_str(), &folder) != 0) return false;
  owner = folder.st_uid;
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// True when a link or a file that `owner` owns in the folder of `path` may be trusted: the
// system's protection of links, fifos and regular files in shared folders (fs.protected_*),
// applied whatever those settings say. Anyone else's file there may have been planted to aim
// a write at our files, or to be handed our bytes.
bool trusted_owner(const std::string& path, uid_t owner) {
  if (owner == ::geteuid()) return true;
  uid_t folder_owner = 0;
  return !in_shared_folder(path, folder_owner) || owner == folder_owner;
}

// Follows the links from `path` as follow_links does; `shared` is set when one of them stands
// in a shared folder.
std::string follow_links_by_rule(std::string path, bool& shared);

// Refuses, before anything is written, an open file that the rule of shared folders keeps
// from being written (`guarded`: it stands in one), and one of a kind that `kinds` does not
// take; true for a regular file.
bool check_opened(const File& file, const std::string& reached, bool guarded, FileKinds kinds) {
  struct stat st;
  if (::fstat(descriptor(file), &st) != 0) fail(file);
  if (kinds == FileKinds::kRegularOnly && !S_ISREG(st.st_mode)) {
    throw Error(kPathFileAccessError, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  bool kept = S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
  if (guarded && kept && !trusted_owner(reached, st.st_uid)) {
    throw_system_error(EACCES, file.name());
  }
  return S_ISREG(st.st_mode);
}

// Opens `path`; a missing file is raised as 53 when `raise_missing` says so, and gives nothing
// otherwise.
std::optional<File> open_path(const std::string& path, OpenFor purpose, FileKinds kinds,
                              bool raise_missing) {
  int flags = open_flags(purpose) | O_CLOEXEC | O_NONBLOCK;
  std::string reached = path;
  bool empties = (flags & O_TRUNC) != 0;
  bool guarded = false;
  if (writes(purpose)) {
    bool shared = false;
    std::string followed =
        purpose == OpenFor::kCreatingNew ? path : follow_links_by_rule(path, shared);
    uid_t folder_owner = 0;
    // Where a shared folder is on the way, the links are followed here, by the rule, and the
    // open follows none: a link put in the name's place meanwhile fails it. Elsewhere the
    // system follows them, as only it can follow the links of /proc that stand for open files.
    if (shared || in_shared_folder(followed, folder_owner)) {
      reached = followed;
      guarded = true;
      flags |= O_NOFOLLOW;
    }
    // The file is emptied only once it is known that it may be.
    flags &= ~O_TRUNC;
  }
  int fd;
  do {
    fd = ::open(reached.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    int system_errno = errno;
    struct stat st;
    if (system_errno == ELOOP && guarded && ::lstat(reached.c_str(), &st) == 0 &&
        S_ISLNK(st.st_mode) && purpose != OpenFor::kCreatingNew) {
      system_errno = EACCES;
    }
    int code = error_code_for_errno(system_errno, path);
    if (code == kFileNotFound && !raise_missing) return std::nullopt;
    throw Error(code, system_errno);
  }
  File file(fd, path);
  bool regular = check_opened(file, reached, guarded, kinds);
  if (empties && regular) truncate_to(file, 0);
  // The status flags are those it was opened with: F_SETFL leaves the access mode, and ignores
  // the flags that only act at the open.
  if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) fail(file);
  return file;
}

}  // namespace

File open_file(const std::string& path, OpenFor purpose, FileKinds kinds) {
  return std::move(*open_path(path, purpose, kinds, true));
}

std::optional<File> open_file_if_found(const std::string& path, OpenFor purpose, FileKinds kinds) {
  return open_path(path, purpose, kinds, false);
}

std::size_t read_some(const File& file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(descriptor(file), buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR || waited_until_ready(file, POLLIN)) continue;
    fail(file);
  }
}

std::size_t read_at(const File& file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got =
        ::pread(descriptor(file), buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(file);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void write_all(const File& file, std::string_view bytes, std::size_t& done) {
  done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(descriptor(file), bytes.data() + done, bytes.size() - done);
    if (put < 0 && (errno == EINTR || waited_until_ready(file, POLLOUT))) continue;
    if (put < 0) fail(file);
    // A write that takes nothing has found no room for the bytes.
    if (put == 0) throw_system_error(ENOSPC, file.name());
    done += static_cast<std::size_t>(put);
  }
}

void seek_to(const File& file, std::uint64_t offset) {
  if (::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) < 0) fail(file);
}

void seek_to_start_if_any(const File& file) {
  if (::lseek(descriptor(file), 0, SEEK_SET) < 0 && errno != ESPIPE) fail(file);
}

void truncate_to(const File& file, std::uint64_t size) {
  int rc;
  do {
    rc = ::ftruncate(descriptor(file), static_cast<off_t>(size));
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) fail(file);
}

void flush_to_disk(const File& file) {
  // Devices and pipes cannot be flushed and say so with EINVAL.
  if (::fsync(descriptor(file)) != 0 && errno != EINVAL) fail(file);
}

std::optional<FileStatus> find_status(const std::string& path) noexcept {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return status_from(st);
}

std::optional<FileStatus> status_unless_missing(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return status_from(st);
  if (errno == ENOENT) return std::nullopt;
  throw_system_error(errno, path);
}

std::optional<FileStatus> find_link_status(const std::string& path) noexcept {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return status_from(st);
}

FileStatus status_of(const File& file) {
  struct stat st;
  if (::fstat(descriptor(file), &st) != 0) fail(file);
  return status_from(st);
}

bool is_folder(const std::string& path) noexcept {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_executable(const std::string& path) noexcept {
  return ::access(path.c_str(), X_OK) == 0;
}

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string follow_links(std::string path) {
  bool shared = false;
  return follow_links_by_rule(std::move(path), shared);
}

namespace {

std::string follow_links_by_rule(std::string path, bool& shared) {
  // The same limit of links in a row as the system's own lookups.
  constexpr int kMaxLinks = 40;
  // The last link followed, when it stands in a shared folder.
  std::string shared_link;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      // Whoever planted a link there that points nowhere would choose where a new file is made.
      if (errno == ENOENT && !shared_link.empty()) throw_system_error(EACCES, shared_link);
      return path;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (!trusted_owner(path, st.st_uid)) throw_system_error(EACCES, path);
    // A link of /proc stands for an open file (/dev/stdout leads to one): its text may name a
    // pipe or a file since removed, and only the system can follow it.
    if (path.rfind("/proc/", 0) == 0) return path;
    uid_t folder_owner = 0;
    shared_link = in_shared_folder(path, folder_owner) ? path : std::string();
    if (!shared_link.empty()) shared = true;
    std::vector<char> target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) throw_system_error(errno, path);
    if (static_cast<std::size_t>(length) >= target.size()) throw_system_error(ENAMETOOLONG, path);
    if (length == 0) throw_system_error(ENOENT, path);
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  throw_system_error(ELOOP, path);
}

}  // namespace

void check_writable(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) throw_system_error(errno, path);
}

void remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw_system_error(errno, path);
}

void rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) throw_system_error(errno, to);
}

std::string last_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void rename_to_new(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  // A file system that cannot rename without replacing can still make a second name and drop
  // the first; neither ever replaces a file.
  if (errno != EINVAL && errno != ENOSYS) throw_system_error(errno, to);
  if (::link(from.c_str(), to.c_str()) != 0) throw_system_error(errno, to);
  ::unlink(from.c_str());
}

namespace {

bool refused_by_folder(const Error& error) {
  int system_errno = error.system_code();
  return system_errno == EACCES || system_errno == EPERM || system_errno == EROFS;
}

}  // namespace

bool is_missing_file(const Error& error) {
  return error.system_code() == ENOENT;
}

bool refused_new_file(const Error& error) {
  return refused_by_folder(error);
}

bool refused_replace(const Error& error) {
  return refused_by_folder(error);
}

void TemporaryFile::remove() noexcept {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::string make_temporary_file(const std::string& folder, std::string_view prefix) {
  std::string pattern = folder + "/" + std::string(prefix) + "XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw_system_error(errno, pattern);
  ::close(fd);
  return pattern;
}

void keep_owner_and_mode(const File& file, const FileStatus& old) {
  int fd = descriptor(file);
  if (old.owner != ::geteuid() || old.group != ::getegid()) {
    // Giving a file away needs privileges; keeping its group often needs none. When neither is
    // allowed the new file is ours, with the old permission bits all the same.
    if (::fchown(fd, old.owner, old.group) != 0) {
      [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.group);
    }
  }
  // After the owner, which clears some of the bits when it changes.
  if (::fchmod(fd, old.permissions) != 0) fail(file);
}

void give_owner_only_mode(const File& file) {
  if (::fchmod(descriptor(file), 0600) != 0) fail(file);
}

void give_new_file_mode(const File& file) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(descriptor(file), 0666 & ~mask) != 0) fail(file);
}

void flush_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that this user may not read can never be flushed by it. Any other failure to open
  // it leaves the rename unsure to survive a power cut, and is raised.
  if (fd < 0 && errno == EACCES) return;
  if (fd < 0) throw_system_error(errno, folder);
  File dir(fd, folder);
  // Some file systems cannot flush a folder and say so with EINVAL; that is no failure.
  if (::fsync(fd) != 0 && errno != EINVAL) fail(dir);
}

int error_code_for_errno(int system_errno, const std::string& path) {
  switch (system_errno) {
    case ENOENT:
      // A missing file and a missing folder both come back as ENOENT; the folder tells them apart.
      return path.find('/') == std::string::npos || is_folder(folder_of(path)) ? kFileNotFound
                                                                               : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EISDIR:
      return kPathFileAccessError;
    case EEXIST:
      return kFileAlreadyExists;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENOMEM:
      return kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:
      return kDeviceIoError;
  }
}

void throw_system_error(int system_errno, const std::string& path) {
  throw Error(error_code_for_errno(system_errno, path), system_errno);
}

}  // namespace tk::platform
