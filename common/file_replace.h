#ifndef TK_COMMON_FILE_REPLACE_H_
#define TK_COMMON_FILE_REPLACE_H_

// The pieces of replacing a file by a whole new one: the new file is written beside the old
// one under a temporary name, given the old one's owner and permission bits, flushed, renamed
// over it, and the rename flushed with the folder.

#include <sys/stat.h>

#include <string>
#include <utility>

namespace tk {

/// Owns an open file descriptor (or a negative number for none) and closes it at its end.
class FileDescriptor {
 public:
  /// Takes over `fd`, which may be negative when an open failed.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  /// Closes the descriptor unless it is closed already.
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  /// The descriptor.
  int get() const { return fd_; }
  /// Closes now and returns what the close returned, so that a late write error is seen.
  int close();

 private:
  int fd_;
};

/// Removes the temporary file `path` at its end, unless the file has been kept.
class TemporaryFile {
 public:
  /// Takes charge of the file `path`, which exists already.
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  /// Removes the file unless it has been removed or kept.
  ~TemporaryFile() { remove(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  /// The file's name; empty once it has been removed or kept.
  const std::string& path() const { return path_; }
  /// Removes the file now.
  void remove();
  /// Leaves the file where it is: a rename has made it the file it was to replace.
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

/// The folder that holds `path`: "." for a name without a slash, "/" for a name in the root.
std::string folder_of(const std::string& path);

/// Where a walk along symbolic links ended.
struct LinkEnd {
  /// The name that a write through the first name reaches, or the last name reached when the
  /// walk stopped on an error.
  std::string path;
  /// 0, or why the walk stopped: the errno of a link that cannot be read, ENAMETOOLONG for one
  /// too long to read, ENOENT for an empty one, ELOOP for too many links in a row, EACCES for
  /// another user's link in a shared sticky folder.
  int error = 0;
};

/// Follows symbolic links from `path`, each one relative to its own folder; the name reached
/// may not exist yet (a link that points nowhere makes its target when written through). In a
/// sticky folder that anyone may write, only links of this user or of the folder's owner are
/// followed.
LinkEnd follow_links(std::string path);

/// Gives the open file `fd` the owner and group of the file whose status is `old` as far as the
/// system allows, then its permission bits; 0, or the errno of failing to set the bits.
int copy_owner_and_mode(int fd, const struct stat& old);

/// Flushes `folder` so that a rename in it survives a crash; 0, or the errno of the open or the
/// flush. A folder that this user may not read, or that cannot be flushed at all, is left as it
/// is.
int flush_folder(const std::string& folder);

}  // namespace tk

#endif  // TK_COMMON_FILE_REPLACE_H_
