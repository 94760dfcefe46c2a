// A library that the fault tests load into a real program (LD_PRELOAD) to make one kind of
// system call on one file misbehave: a kill right after a file is cut short, a write that
// writes nothing, an open of a folder that fails. Faults that no file mode or limit can bring
// about are met this way in the programs as they ship.
//
// TK_FAULT="EVENT NAME N ACTION": from the Nth EVENT on the file NAME (its last path part, or
// a prefix of it when NAME ends in '*'), ACTION is taken. Events: shorten (an open with O_TRUNC
// or an ftruncate), write, open-folder (an open with O_DIRECTORY). Actions: kill (SIGKILL right
// after the call), zero (the write returns 0 and writes nothing), EIO (the call fails with it).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class Event { kNone, kShorten, kWrite, kOpenFolder };
enum class Action { kKill, kZero, kFail };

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
    if (strcmp(action, "zero") == 0) parsed.action = Action::kZero;
    if (strcmp(action, "EIO") == 0) parsed.action = Action::kFail;
    return parsed;
  }();
  return f;
}

bool name_matches(const char* path) {
  const char* last = strrchr(path, '/');
  last = last != nullptr && last[1] != '\0' ? last + 1 : path;
  const char* name = fault().name;
  size_t length = strlen(name);
  if (length > 0 && name[length - 1] == '*') return strncmp(last, name, length - 1) == 0;
  return strcmp(last, name) == 0;
}

bool fd_matches(int fd) {
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  return name_matches(path);
}

// True when this call is the Nth matching one of `event`, or a later one.
bool due(Event event, bool matches) {
  Fault& f = fault();
  if (f.event != event || !matches) return false;
  return ++f.seen >= f.nth;
}

template <typename F>
F next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}

int open_with(const char* symbol, const char* path, int flags, mode_t mode) {
  using Open = int (*)(const char*, int, ...);
  static Open real_open = next<Open>("open");
  static Open real_open64 = next<Open>("open64");
  Open real = strcmp(symbol, "open") == 0 ? real_open : real_open64;
  bool folder = (flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE;
  if (due(Event::kOpenFolder, folder && name_matches(path)) && fault().action == Action::kFail) {
    errno = EIO;
    return -1;
  }
  bool shorten = due(Event::kShorten, (flags & O_TRUNC) != 0 && name_matches(path));
  int fd = real(path, flags, mode);
  if (shorten && fault().action == Action::kKill) raise(SIGKILL);
  return fd;
}

mode_t mode_argument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int truncate_with(const char* symbol, int fd, off_t length) {
  using Truncate = int (*)(int, off_t);
  Truncate real = next<Truncate>(symbol);
  bool shorten = due(Event::kShorten, fd_matches(fd));
  int rc = real(fd, length);
  if (shorten && fault().action == Action::kKill) raise(SIGKILL);
  return rc;
}

}  // namespace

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

int ftruncate(int fd, off_t length) {
  return truncate_with("ftruncate", fd, length);
}

int ftruncate64(int fd, off_t length) {
  return truncate_with("ftruncate64", fd, length);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static Write real = next<Write>("write");
  if (size > 0 && due(Event::kWrite, fd_matches(fd))) {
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
    }
  }
  return real(fd, bytes, size);
}

}  // extern "C"
