#ifndef TK_COMMON_PLATFORM_FILES_H_
#define TK_COMMON_PLATFORM_FILES_H_

// Files, folders and the standard streams as the system keeps them: opening, reading and
// writing all of a file, its status, symbolic links, temporary files and the flushes that make
// a replaced file survive a crash. Every failure is raised as the numbered tk::Error, with the
// system's errno kept in it; a file's name goes into the error only to tell a missing file from
// a missing folder.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tk {
class Error;
}

namespace tk::platform {

/// The system's own handle of an open file: a descriptor here, a HANDLE on Windows.
using NativeHandle = std::intptr_t;

/// An open file, pipe or terminal; closed when it goes, unless it is only borrowed.
class File {
 public:
  /// No file.
  File() = default;
  /// Takes charge of `handle`, opened under `name`; a borrowed handle is never closed.
  File(NativeHandle handle, std::string name, bool borrowed = false);
  /// Closes the file quietly unless it is closed already or borrowed.
  ~File();
  /// Takes the file over from `other`, which is left with none.
  File(File&& other) noexcept;
  /// Closes this file quietly and takes the file over from `other`.
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  /// True while the file is open.
  bool is_open() const { return handle_ != kNoHandle; }
  /// The name it was opened under, which its errors are reported for ("" for a stream).
  const std::string& name() const { return name_; }
  /// The system's handle.
  NativeHandle handle() const { return handle_; }
  /// Closes now; raises the error the system reports.
  /// That can be the first sign of written data that never reached the disk. A borrowed handle is
  /// only let go.
  void close();

 private:
  static constexpr NativeHandle kNoHandle = -1;
  NativeHandle handle_ = kNoHandle;
  std::string name_;
  bool borrowed_ = false;
};

/// The three streams a program starts with.
enum class StandardStream { kInput, kOutput, kError };

/// A standard stream as a borrowed File.
File standard_stream(StandardStream stream);

/// A borrowed File on a handle that somebody else opened and will close (a test's pipe).
File borrowed_file(NativeHandle handle);

/// Opens the null device in the place of each standard stream the program was started without.
/// The first file the program opens then cannot take a stream's place and its output.
void open_missing_standard_streams() noexcept;

/// True when open_missing_standard_streams found `stream` closed: what goes there is lost.
bool started_without(StandardStream stream) noexcept;

/// What a file is opened for.
enum class OpenFor {
  kReading,                // the file must exist
  kWritingEmptied,         // created, or emptied when it exists
  kWritingKept,            // created when missing; its bytes stay
  kReadingAndWritingKept,  // the same, and readable too
  kOverwriting,            // the file must exist; it is emptied
  kCreatingNew,            // created; nothing of that name may exist, not even a link
};

/// Which kinds of file an open takes.
enum class FileKinds {
  kAny,
  kRegularOnly,  // anything else (a fifo, a device, a folder) is refused with 75
};

/// Opens `path` without waiting; raises the numbered error of a failure.
/// A fifo that nobody writes opens and reads as empty; one that nobody reads is refused. Once
/// open, reads and writes wait as usual; the file is not handed on to a program that this one
/// starts. Every open that writes keeps one rule, whatever the system's own settings: in a
/// sticky folder that anyone may write, a link is followed only when it belongs to this user
/// or to the folder's owner, a link there that points nowhere never makes a file, and a regular
/// file or fifo there that belongs to another user is never written; each of these is refused
/// with 70 before a byte changes. Anywhere else a link is followed as the system follows it.
File open_file(const std::string& path, OpenFor purpose, FileKinds kinds = FileKinds::kAny);

/// Opens `path` as open_file does, but gives nothing where no file has that name (error 53).
/// Where a name is tested for a file, a free name is the usual answer, not an error.
std::optional<File> open_file_if_found(const std::string& path, OpenFor purpose,
                                       FileKinds kinds = FileKinds::kAny);

/// Reads what the file has ready, at most `size` bytes: 0 only at its end.
/// An interrupted call is made again, and a stream that whoever shares it left non-blocking is
/// waited for.
std::size_t read_some(const File& file, char* buffer, std::size_t size);

/// Reads until `size` bytes are in or the file ends; returns how many came.
std::size_t read_fully(const File& file, char* buffer, std::size_t size);

/// Reads the file from where it stands to its end.
std::string read_to_end(const File& file);

/// Reads at most `size` bytes from `offset`, fewer only at the end.
/// The position of reading and writing stays as it was.
std::size_t read_at(const File& file, std::uint64_t offset, char* buffer, std::size_t size);

/// Writes all of `bytes`; a write that takes nothing is a full disk (61).
/// An interrupted or short write is continued.
void write_all(const File& file, std::string_view bytes);

/// The same, counting in `written` the bytes that reached the file, also when a write fails.
void write_all(const File& file, std::string_view bytes, std::size_t& written);

/// Moves the position of reading and writing to `offset` from the start.
void seek_to(const File& file, std::uint64_t offset);

/// Moves the position to the start; a pipe, which has none, is left as it is.
void seek_to_start_if_any(const File& file);

/// Cuts the file to its first `size` bytes.
void truncate_to(const File& file, std::uint64_t size);

/// Writes the file's data through to the disk.
/// A device or a pipe, which cannot be flushed, is no failure.
void flush_to_disk(const File& file);

/// What kind of thing a name stands for.
enum class FileKind { kRegular, kFolder, kLink, kOther };

/// What makes a file the same file under every name it goes by.
struct FileIdentity {
  /// The device that holds it.
  std::uint64_t device = 0;
  /// Its number on that device.
  std::uint64_t number = 0;
  /// Equal for the same file.
  bool operator==(const FileIdentity&) const = default;
};

/// What the system tells about a file.
struct FileStatus {
  /// A regular file, a folder, a link (only where links are not followed) or anything else.
  FileKind kind = FileKind::kOther;
  /// Its length in bytes.
  std::uint64_t size = 0;
  /// Which file it is.
  FileIdentity identity;
  /// Its owner, group and permission bits as the system numbers them, for keep_owner_and_mode.
  std::uint32_t owner = 0;
  /// The group.
  std::uint32_t group = 0;
  /// The permission bits.
  std::uint32_t permissions = 0;
};

/// The status of the file that `path` reaches through links; nothing when it cannot be had.
std::optional<FileStatus> find_status(const std::string& path) noexcept;

/// The status of the file that `path` reaches; nothing when no file stands under the name.
/// Any other failure is raised as its numbered error.
std::optional<FileStatus> status_unless_missing(const std::string& path);

/// The status of `path` itself, a link not followed; nothing when it cannot be had.
std::optional<FileStatus> find_link_status(const std::string& path) noexcept;

/// The status of an open file.
FileStatus status_of(const File& file);

/// True when `path` reaches a folder.
bool is_folder(const std::string& path) noexcept;

/// True when the program may start the file `path` as a program.
bool is_executable(const std::string& path) noexcept;

/// The folder that holds `path`: "." for a name without a slash, "/" for a name in the root.
std::string folder_of(const std::string& path);

/// The last part of `path`, after the last folder separator (and on Windows a drive's colon).
std::string last_part(const std::string& path);

/// Follows symbolic links from `path` to the name that a write through it reaches.
/// Each link is read relative to its own folder, but a link of /proc, which stands for an open
/// file, is left for the system to follow. The file reached may not exist yet (a link that
/// points nowhere makes its target when written through). Raises the error of a link that cannot
/// be read, 64 for one too long or too many links in a row, 53 for an empty one, and 70 where the
/// rule of open_file for sticky folders that anyone may write refuses the link.
std::string follow_links(std::string path);

/// Raises the numbered error when the program may not write to the existing file `path`.
void check_writable(const std::string& path);

/// Raises 70 or the like when `path` cannot be removed; a missing file is no failure.
void remove_file(const std::string& path);

/// Puts the file `from` in the place of `to`, which it replaces at one stroke.
void rename_over(const std::string& from, const std::string& to);

/// Puts the file `from` at the name `to`, where nothing may stand yet, not even a link: 58 when
/// something does, and `from` then stays where it was.
void rename_to_new(const std::string& from, const std::string& to);

/// True when `error` from an open says that no file stands under the name (nor its folder).
bool is_missing_file(const Error& error);

/// True when `error` from make_temporary_file says that the folder takes no new file.
/// The files in it may still be written: a replace then writes over the old file in place. On a
/// read-only file system that write fails too, and reports it.
bool refused_new_file(const Error& error);

/// True when `error` from rename_over says that the folder lets no file be replaced.
/// A sticky folder here lets anyone make files in it but replace only their own, and the old file
/// is then written over in place. Windows has no such folder: a refused replace (a read-only file,
/// a file that another program holds open) is reported, never written over.
bool refused_replace(const Error& error);

/// Removes the temporary file at its end, unless the file has been kept.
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
  /// Removes the file now; a failure leaves it, as nothing more can be done about it.
  void remove() noexcept;
  /// Leaves the file where it is: a rename has made it the file it was to replace.
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

/// Makes a new empty file in `folder`, its name starting with `prefix`, and returns the name.
/// A TemporaryFile then takes charge of it.
std::string make_temporary_file(const std::string& folder, std::string_view prefix);

/// Gives the open file the owner, group and permission bits of `old`.
/// The owner and group as far as the system allows, then the bits; a failure to set the bits is
/// raised.
void keep_owner_and_mode(const File& file, const FileStatus& old);

/// Lets only the file's owner read or write the open file (mode 0600; on Windows an access list
/// that names the owner alone and inherits nothing from the folder).
void give_owner_only_mode(const File& file);

/// Gives the open file the permission bits that a newly made file gets.
void give_new_file_mode(const File& file);

/// Flushes `folder` so that a rename in it survives a crash.
/// A folder that this user may not read, or that cannot be flushed at all, is left as it is; any
/// other failure to open or flush it is raised.
void flush_folder(const std::string& folder);

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_FILES_H_
