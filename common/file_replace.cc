#include "common/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace tk {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int FileDescriptor::close() {
  int rc = ::close(fd_);
  fd_ = -1;
  return rc;
}

void TemporaryFile::remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

// The rule of the system's protection of links in shared folders (fs.protected_symlinks),
// applied whatever that setting says, since the walk below reads links itself: in a sticky
// folder that anyone may write, a link is followed only when it belongs to this user or to the
// folder's owner. Anyone else's link there may have been planted to aim a write at our files.
bool may_follow(const std::string& link, const struct stat& link_stat) {
  if (link_stat.st_uid == ::geteuid()) return true;
  struct stat folder;
  if (::stat(folder_of(link).c_str(), &folder) != 0) return false;
  bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link_stat.st_uid == folder.st_uid;
}

}  // namespace

LinkEnd follow_links(std::string path) {
  // The same limit of links in a row as the system's own lookups.
  constexpr int kMaxLinks = 40;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, 0};
    if (!may_follow(path, st)) return {path, EACCES};
    std::vector<char> target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return {path, errno};
    if (static_cast<std::size_t>(length) >= target.size()) return {path, ENAMETOOLONG};
    if (length == 0) return {path, ENOENT};
    std::string next(target.data(), static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : folder_of(path) + "/" + next;
  }
  return {path, ELOOP};
}

int copy_owner_and_mode(int fd, const struct stat& old) {
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    // Giving a file away needs privileges; keeping its group often needs none. When neither is
    // allowed the new file is ours, with the old permission bits all the same.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
  }
  // After the owner, which clears some of the bits when it changes.
  if (::fchmod(fd, old.st_mode & 0777) != 0) return errno;
  return 0;
}

int flush_folder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that this user may not read can never be flushed by it. Any other failure to open
  // it leaves the rename unsure to survive a power cut, and that is told.
  if (dir.get() < 0) return errno == EACCES ? 0 : errno;
  // Some file systems cannot flush a folder and say so with EINVAL; that is no failure.
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace tk
