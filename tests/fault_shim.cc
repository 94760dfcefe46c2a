// A library that the fault tests load into a real program (LD_PRELOAD) to make one kind of
// system call misbehave: a kill right after a file is cut short, or after any call of the
// file system, a write that writes nothing, an open of a folder or a flush that fails. Faults
// that no file mode or limit can bring about are met this way in the programs as they ship.
//
// TK_FAULT="EVENT NAME N ACTION": from the Nth EVENT on the file NAME on, ACTION is taken.
// NAME is the file's last path part, or a prefix of it when NAME ends in '*'; a NAME of "*"
// alone takes every file, standard streams and pipes included.
// Events:
//   shorten      an open with O_TRUNC, or an ftruncate
//   write        a write of at least one byte
//   open-folder  an open with O_DIRECTORY
//   flush        an fsync or fdatasync
//   fs           any call of the file system: open, openat, creat, mkstemp, mkostemp, close,
//                read, pread, write, pwrite, lseek, fsync, fdatasync, ftruncate, fchmod,
//                fchown, stat, lstat, fstat, access, faccessat, readlink, rename, renameat,
//                renameat2, link, linkat, unlink, unlinkat, mkdir (a call that names two
//                files counts when either is NAME)
// Actions:
//   kill   SIGKILL right after the call, which has had its effect
//   zero   a write returns 0 and writes nothing (after 1000 of them the program is killed)
//   EIO    the call fails with EIO and does nothing
//   count  nothing: the calls are only counted
// With TK_FAULT_TALLY set to a file's path, the number of calls of EVENT on NAME that the
// program made is written there in decimal when it ends normally. A test finds with "fs * 1
// count" how many calls a run makes, and then kills a run after each of them in turn: a run
// whose reads do not depend on timing (no answers on a pipe) makes the same calls every time.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class Event { kNone, kShorten, kWrite, kOpenFolder, kFlush, kFs };
enum class Action { kKill, kZero, kFail, kCount };

struct Fault {
  Event event = Event::kNone;
  char name[256] = {};
  long nth = 0;
  Action action = Action::kKill;
  long seen = 0;
  long zeros = 0;  // a program that retries a write of nothing for ever is stopped after these
};

Fault& fault() {
  static Fault f = [] {
    Fault parsed;
    const char* wanted = getenv("TK_FAULT");
    char event[32] = {}, action[32] = {};
    if (wanted == nullptr ||
        sscanf(wanted, "%31s %255s %ld %31s", event, parsed.name, &parsed.nth, action) != 4) {
      return parsed;
    }
    if (strcmp(event, "shorten") == 0) parsed.event = Event::kShorten;
    if (strcmp(event, "write") == 0) parsed.event = Event::kWrite;
    if (strcmp(event, "open-folder") == 0) parsed.event = Event::kOpenFolder;
    if (strcmp(event, "flush") == 0) parsed.event = Event::kFlush;
    if (strcmp(event, "fs") == 0) parsed.event = Event::kFs;
    if (strcmp(action, "zero") == 0) parsed.action = Action::kZero;
    if (strcmp(action, "EIO") == 0) parsed.action = Action::kFail;
    if (strcmp(action, "count") == 0) parsed.action = Action::kCount;
    return parsed;
  }();
  return f;
}

template <typename F>
F next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

bool every_file() {
  return strcmp(fault().name, "*") == 0;
}

bool name_matches(const char* path) {
  if (every_file()) return true;
  if (path == nullptr) return false;
  const char* last = strrchr(path, '/');
  last = last != nullptr && last[1] != '\0' ? last + 1 : path;
  const char* name = fault().name;
  size_t length = strlen(name);
  if (length > 0 && name[length - 1] == '*') return strncmp(last, name, length - 1) == 0;
  return strcmp(last, name) == 0;
}

bool fd_matches(int fd) {
  if (every_file()) return true;
  using Readlink = ssize_t (*)(const char*, char*, size_t);
  static Readlink real_readlink = next<Readlink>("readlink");
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = real_readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return name_matches(path);
}

// True when this call is the Nth matching one of `event`, or a later one.
bool due(Event event, bool matches) {
  Fault& f = fault();
  if (f.event != event || !matches) return false;
  return ++f.seen >= f.nth && f.action != Action::kCount;
}

// Whether the file-system call being made is one of the library's own, which are never counted.
thread_local bool inside = false;

// Makes a call of the file system, and fails it or kills after it when it is due; `matches`
// tells whether the call is on the file named.
template <typename Result, typename Match, typename Call>
Result fs_call(Match matches, Call call) {
  if (inside || fault().event != Event::kFs) return call();
  inside = true;
  bool now = due(Event::kFs, matches());
  inside = false;
  if (now && fault().action == Action::kFail) {
    errno = EIO;
    return static_cast<Result>(-1);
  }
  Result result = call();
  if (now && fault().action == Action::kKill) raise(SIGKILL);
  return result;
}

#define TK_BY_PATH(path) [&] { return name_matches(path); }
#define TK_BY_FD(fd) [&] { return fd_matches(fd); }
#define TK_BY_PATHS(from, to) [&] { return name_matches(from) || name_matches(to); }

// Writes the tally at the program's normal end.
__attribute__((destructor)) void write_tally() {
  const char* tally = getenv("TK_FAULT_TALLY");
  if (tally == nullptr) return;
  inside = true;
  FILE* out = fopen(tally, "w");
  if (out == nullptr) return;
  fprintf(out, "%ld\n", fault().seen);
  fclose(out);
}

int open_with(const char* symbol, const char* path, int flags, mode_t mode) {
  using Open = int (*)(const char*, int, ...);
  static Open real_open = next<Open>("open");
  static Open real_open64 = next<Open>("open64");
  Open real = strcmp(symbol, "open") == 0 ? real_open : real_open64;
  if (inside) return real(path, flags, mode);
  bool folder = (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE;
  if (due(Event::kOpenFolder, folder && name_matches(path)) && fault().action == Action::kFail) {
    errno = EIO;
    return -1;
  }
  bool shorten = due(Event::kShorten, (flags & O_TRUNC) != 0 && name_matches(path));
  int fd = fs_call<int>(TK_BY_PATH(path), [&] { return real(path, flags, mode); });
  if (shorten && fault().action == Action::kKill) raise(SIGKILL);
  return fd;
}

mode_t mode_argument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int truncate_with(const char* symbol, int fd, off_t length) {
  using Truncate = int (*)(int, off_t);
  Truncate real = next<Truncate>(symbol);
  if (inside) return real(fd, length);
  bool shorten = fault().event == Event::kShorten && due(Event::kShorten, fd_matches(fd));
  int rc = fs_call<int>(TK_BY_FD(fd), [&] { return real(fd, length); });
  if (shorten && fault().action == Action::kKill) raise(SIGKILL);
  return rc;
}

int flush_with(const char* symbol, int fd) {
  using Flush = int (*)(int);
  Flush real = next<Flush>(symbol);
  if (inside) return real(fd);
  if (fault().event == Event::kFlush && due(Event::kFlush, fd_matches(fd)) &&
      fault().action == Action::kFail) {
    errno = EIO;
    return -1;
  }
  return fs_call<int>(TK_BY_FD(fd), [&] { return real(fd); });
}

}  // namespace

// The calls themselves, each passed on to the next library's.
#define TK_REAL(type, symbol) static type real = next<type>(symbol)

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_with("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_with("open64", path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  using Openat = int (*)(int, const char*, int, ...);
  TK_REAL(Openat, "openat");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(folder, path, flags, mode); });
}

int creat(const char* path, mode_t mode) {
  return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int mkstemp(char* pattern) {
  using Make = int (*)(char*);
  TK_REAL(Make, "mkstemp");
  return fs_call<int>(TK_BY_PATH(pattern), [&] { return real(pattern); });
}

int mkostemp(char* pattern, int flags) {
  using Make = int (*)(char*, int);
  TK_REAL(Make, "mkostemp");
  return fs_call<int>(TK_BY_PATH(pattern), [&] { return real(pattern, flags); });
}

int close(int fd) {
  using Close = int (*)(int);
  TK_REAL(Close, "close");
  return fs_call<int>(TK_BY_FD(fd), [&] { return real(fd); });
}

ssize_t read(int fd, void* bytes, size_t size) {
  using Read = ssize_t (*)(int, void*, size_t);
  TK_REAL(Read, "read");
  return fs_call<ssize_t>(TK_BY_FD(fd), [&] { return real(fd, bytes, size); });
}

ssize_t pread(int fd, void* bytes, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  TK_REAL(Pread, "pread");
  return fs_call<ssize_t>(TK_BY_FD(fd), [&] { return real(fd, bytes, size, offset); });
}

ssize_t pread64(int fd, void* bytes, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  TK_REAL(Pread, "pread64");
  return fs_call<ssize_t>(TK_BY_FD(fd), [&] { return real(fd, bytes, size, offset); });
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  TK_REAL(Pwrite, "pwrite");
  return fs_call<ssize_t>(TK_BY_FD(fd), [&] { return real(fd, bytes, size, offset); });
}

off_t lseek(int fd, off_t offset, int whence) {
  using Seek = off_t (*)(int, off_t, int);
  TK_REAL(Seek, "lseek");
  return fs_call<off_t>(TK_BY_FD(fd), [&] { return real(fd, offset, whence); });
}

int ftruncate(int fd, off_t length) {
  return truncate_with("ftruncate", fd, length);
}

int ftruncate64(int fd, off_t length) {
  return truncate_with("ftruncate64", fd, length);
}

int fsync(int fd) {
  return flush_with("fsync", fd);
}

int fdatasync(int fd) {
  return flush_with("fdatasync", fd);
}

int fchmod(int fd, mode_t mode) {
  using Chmod = int (*)(int, mode_t);
  TK_REAL(Chmod, "fchmod");
  return fs_call<int>(TK_BY_FD(fd), [&] { return real(fd, mode); });
}

int fchown(int fd, uid_t owner, gid_t group) {
  using Chown = int (*)(int, uid_t, gid_t);
  TK_REAL(Chown, "fchown");
  return fs_call<int>(TK_BY_FD(fd), [&] { return real(fd, owner, group); });
}

int stat(const char* path, struct stat* status) {
  using Stat = int (*)(const char*, struct stat*);
  TK_REAL(Stat, "stat");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(path, status); });
}

int lstat(const char* path, struct stat* status) {
  using Stat = int (*)(const char*, struct stat*);
  TK_REAL(Stat, "lstat");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(path, status); });
}

int fstat(int fd, struct stat* status) {
  using Fstat = int (*)(int, struct stat*);
  TK_REAL(Fstat, "fstat");
  return fs_call<int>(TK_BY_FD(fd), [&] { return real(fd, status); });
}

int access(const char* path, int how) {
  using Access = int (*)(const char*, int);
  TK_REAL(Access, "access");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(path, how); });
}

int faccessat(int folder, const char* path, int how, int flags) {
  using Access = int (*)(int, const char*, int, int);
  TK_REAL(Access, "faccessat");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(folder, path, how, flags); });
}

ssize_t readlink(const char* path, char* target, size_t size) {
  using Readlink = ssize_t (*)(const char*, char*, size_t);
  TK_REAL(Readlink, "readlink");
  return fs_call<ssize_t>(TK_BY_PATH(path), [&] { return real(path, target, size); });
}

int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  TK_REAL(Rename, "rename");
  return fs_call<int>(TK_BY_PATHS(from, to), [&] { return real(from, to); });
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  using Rename = int (*)(int, const char*, int, const char*);
  TK_REAL(Rename, "renameat");
  return fs_call<int>(TK_BY_PATHS(from, to),
                      [&] { return real(from_folder, from, to_folder, to); });
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to,
              unsigned int flags) {
  using Rename = int (*)(int, const char*, int, const char*, unsigned int);
  TK_REAL(Rename, "renameat2");
  return fs_call<int>(TK_BY_PATHS(from, to),
                      [&] { return real(from_folder, from, to_folder, to, flags); });
}

int link(const char* from, const char* to) {
  using Link = int (*)(const char*, const char*);
  TK_REAL(Link, "link");
  return fs_call<int>(TK_BY_PATHS(from, to), [&] { return real(from, to); });
}

int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  using Link = int (*)(int, const char*, int, const char*, int);
  TK_REAL(Link, "linkat");
  return fs_call<int>(TK_BY_PATHS(from, to),
                      [&] { return real(from_folder, from, to_folder, to, flags); });
}

int unlink(const char* path) {
  using Unlink = int (*)(const char*);
  TK_REAL(Unlink, "unlink");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(path); });
}

int unlinkat(int folder, const char* path, int flags) {
  using Unlink = int (*)(int, const char*, int);
  TK_REAL(Unlink, "unlinkat");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(folder, path, flags); });
}

int mkdir(const char* path, mode_t mode) {
  using Mkdir = int (*)(const char*, mode_t);
  TK_REAL(Mkdir, "mkdir");
  return fs_call<int>(TK_BY_PATH(path), [&] { return real(path, mode); });
}

ssize_t write(int fd, const void* bytes, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static Write real = next<Write>("write");
  if (!inside && size > 0 && fault().event == Event::kWrite && due(Event::kWrite, fd_matches(fd))) {
    switch (fault().action) {
      case Action::kZero:
        if (++fault().zeros > 1000) raise(SIGKILL);
        return 0;
      case Action::kFail:
        errno = EIO;
        return -1;
      case Action::kKill: {
        ssize_t put = real(fd, bytes, size);
        raise(SIGKILL);
        return put;
      }
      case Action::kCount:
        break;
    }
  }
  return fs_call<ssize_t>(TK_BY_FD(fd), [&] { return real(fd, bytes, size); });
}

}  // extern "C"
