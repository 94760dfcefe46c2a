// Files, folders and the standard streams on Windows: handles from the wide API, always binary,
// shared so that another program (the interpreter's copy) may write or replace a file this one
// holds open; a file is known by its volume's serial number and its index on that volume.

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <vector>

#include "common/error.h"
#include "common/platform/files.h"
#include "common/platform/win32_helpers.h"

namespace tk::platform {

namespace {

using win32::narrow;
using win32::throw_last_error;
using win32::wide;

// Every file is opened so: reading, writing and replacing or removing it stay open to others.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(const File& file) {
  return reinterpret_cast<HANDLE>(file.handle());
}

NativeHandle native(HANDLE handle) {
  return reinterpret_cast<NativeHandle>(handle);
}

bool is_disk_file(HANDLE handle) {
  return GetFileType(handle) == FILE_TYPE_DISK;
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// The attributes of `path`, or INVALID_FILE_ATTRIBUTES.
DWORD attributes_of(const std::string& path) {
  try {
    return GetFileAttributesW(wide(path).c_str());
  } catch (const Error&) {
    return INVALID_FILE_ATTRIBUTES;
  }
}

// Raises the error of a failed open of `path`. The system refuses a folder as it refuses a
// file that may not be read; the suite tells a folder apart, as POSIX does.
[[noreturn]] void fail_open(const std::string& path) {
  DWORD code = GetLastError();
  if (code == ERROR_ACCESS_DENIED) {
    DWORD attributes = attributes_of(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw Error(kPathFileAccessError, static_cast<int>(code));
  }
  win32::throw_windows_error(code);
}

// `path` for the wide API, refused with 64 when one of its names is longer than a file system
// of Windows takes, as Windows refuses it (Wine reports such a file as missing).
std::wstring wide_path(const std::string& path) {
  std::wstring name = wide(path);
  constexpr std::size_t kLongestName = 255;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = name.size();
    if (end - start > kLongestName) win32::throw_windows_error(ERROR_FILENAME_EXCED_RANGE);
    start = end + 1;
  }
  return name;
}

// The full path of `path`, which the system's moves and replaces are given, as they resolve a
// bare name against the current folder at the moment of the call.
std::wstring full_path(const std::string& path) {
  std::wstring name = wide(path);
  DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) throw_last_error();
  std::wstring result(size, L'\0');
  size = GetFullPathNameW(name.c_str(), size, result.data(), nullptr);
  if (size == 0) throw_last_error();
  result.resize(size);
  return result;
}

// The attributes that a replaced file keeps; the others belong to the system.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

FileStatus status_from(HANDLE handle, bool link_not_followed) {
  FileStatus status;
  if (!is_disk_file(handle)) return status;  // a device, a pipe or a console: kOther
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) throw_last_error();
  if (link_not_followed && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    status.kind = FileKind::kLink;
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.kind = FileKind::kFolder;
  } else {
    status.kind = FileKind::kRegular;
  }
  status.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.identity = {info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  // Windows has no owner and mode bits of this kind; the attributes stand in their place.
  status.permissions = info.dwFileAttributes;
  return status;
}

// Opens `path` to look at its status only; INVALID_HANDLE_VALUE with the error set when that
// fails.
HANDLE open_for_status(const std::string& path, bool link_not_followed) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // which folders need, to be opened at all
  if (link_not_followed) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  std::wstring name;
  try {
    name = wide(path);
  } catch (const Error&) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags,
                     nullptr);
}

std::optional<FileStatus> status_of_path(const std::string& path, bool link_not_followed,
                                         bool raise) {
  HANDLE handle = open_for_status(path, link_not_followed);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (!raise || code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
    win32::throw_windows_error(code);
  }
  File file(native(handle), path);
  try {
    return status_from(handle, link_not_followed);
  } catch (const Error&) {
    if (raise) throw;
    return std::nullopt;
  }
}

void set_attributes(const File& file, DWORD attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle_of(file), FileBasicInfo, &info, sizeof info))
    throw_last_error();
}

// Reads typed text from the console as UTF-16, which every console gives right whatever its
// code page, and hands it on as UTF-8. What one read brings beyond `size` waits for the next.
std::size_t read_console(HANDLE console, char* buffer, std::size_t size) {
  static std::string pending;
  static std::wstring high_surrogate;  // the first half of a character whose second is to come
  while (pending.empty()) {
    wchar_t typed[512];
    DWORD got = 0;
    if (!ReadConsoleW(console, typed, 512, &got, nullptr)) {
      // Ctrl-C ends the read with nothing, and the control handler records the interrupt.
      if (GetLastError() == ERROR_OPERATION_ABORTED) return 0;
      throw_last_error();
    }
    if (got == 0) return 0;
    std::wstring text = high_surrogate + std::wstring(typed, got);
    high_surrogate.clear();
    if (text.back() >= 0xD800 && text.back() <= 0xDBFF) {
      high_surrogate = text.back();
      text.pop_back();
    }
    pending = narrow(text);
    // Ctrl-Z typed at the start of a line ends the input, as the console's own reading has it.
    if (!pending.empty() && pending.front() == '\x1a') {
      pending.clear();
      return 0;
    }
  }
  std::size_t taken = std::min(size, pending.size());
  pending.copy(buffer, taken);
  pending.erase(0, taken);
  return taken;
}

bool is_console_input(HANDLE handle) {
  DWORD events;
  return GetNumberOfConsoleInputEvents(handle, &events) != 0;
}

}  // namespace

File::~File() {
  if (is_open() && !borrowed_) CloseHandle(handle_of(*this));
}

void File::close() {
  HANDLE handle = handle_of(*this);
  bool borrowed = borrowed_;
  handle_ = kNoHandle;
  if (borrowed) return;
  if (!CloseHandle(handle)) throw_last_error();
}

File standard_stream(StandardStream stream) {
  DWORD which = STD_INPUT_HANDLE;
  if (stream == StandardStream::kOutput) which = STD_OUTPUT_HANDLE;
  if (stream == StandardStream::kError) which = STD_ERROR_HANDLE;
  return File(native(GetStdHandle(which)), "", true);
}

namespace {

// The standard streams that the program was started without: input, output, error.
bool missing_streams[3] = {false, false, false};

}  // namespace

bool started_without(StandardStream stream) noexcept {
  switch (stream) {
    case StandardStream::kInput:
      return missing_streams[0];
    case StandardStream::kOutput:
      return missing_streams[1];
    case StandardStream::kError:
      return missing_streams[2];
  }
  return false;
}

void open_missing_standard_streams() noexcept {
  int index = 0;
  for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      ++index;
      continue;
    }
    missing_streams[index++] = true;
    HANDLE null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) SetStdHandle(which, null_device);
  }
}

namespace {

// Opens `path`; a missing file is raised as 53 when `raise_missing` says so, and gives nothing
// otherwise.
std::optional<File> open_path(const std::string& path, OpenFor purpose, FileKinds kinds,
                              bool raise_missing) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  bool empty_it = false;
  switch (purpose) {
    case OpenFor::kReading:
      break;
    case OpenFor::kWritingEmptied:
      // OPEN_ALWAYS and then emptying, where CREATE_ALWAYS would refuse a hidden file.
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      empty_it = true;
      break;
    case OpenFor::kWritingKept:
      access = GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case OpenFor::kReadingAndWritingKept:
      access = GENERIC_READ | GENERIC_WRITE;
      disposition = OPEN_ALWAYS;
      break;
    case OpenFor::kOverwriting:
      access = GENERIC_WRITE;
      empty_it = true;
      break;
    case OpenFor::kCreatingNew:
      // Refused when anything of that name exists, so that nothing is ever written over.
      access = GENERIC_WRITE;
      disposition = CREATE_NEW;
      break;
  }
  HANDLE handle = CreateFileW(wide_path(path).c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (!raise_missing && win32::error_code_for_windows_error(GetLastError()) == kFileNotFound) {
      return std::nullopt;
    }
    fail_open(path);
  }
  File file(native(handle), path);
  // A device or a pipe is let go before anything is written to it.
  if (kinds == FileKinds::kRegularOnly && !is_disk_file(handle)) throw Error(kPathFileAccessError);
  if (empty_it && is_disk_file(handle)) truncate_to(file, 0);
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
  if (is_console_input(handle_of(file))) return read_console(handle_of(file), buffer, size);
  DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  DWORD got = 0;
  if (ReadFile(handle_of(file), buffer, wanted, &got, nullptr)) return got;
  // A pipe whose writer has gone has come to its end.
  if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
  throw_last_error();
}

std::size_t read_at(const File& file, std::uint64_t offset, char* buffer, std::size_t size) {
  // A read at an offset moves the position of a handle like these; it is put back.
  LARGE_INTEGER zero{};
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle_of(file), zero, &position, FILE_CURRENT)) throw_last_error();
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at{};
    std::uint64_t where = offset + done;
    at.Offset = static_cast<DWORD>(where);
    at.OffsetHigh = static_cast<DWORD>(where >> 32);
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_of(file), buffer + done, wanted, &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      throw_last_error();
    }
    if (got == 0) break;
    done += got;
  }
  if (!SetFilePointerEx(handle_of(file), position, nullptr, FILE_BEGIN)) throw_last_error();
  return done;
}

void write_all(const File& file, std::string_view bytes, std::size_t& done) {
  done = 0;
  while (done < bytes.size()) {
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD put = 0;
    BOOL written = WriteFile(handle_of(file), bytes.data() + done, wanted, &put, nullptr);
    done += put;
    if (!written) throw_last_error();
    // A write that takes nothing has found no room for the bytes.
    if (put == 0) win32::throw_windows_error(ERROR_DISK_FULL);
  }
}

void seek_to(const File& file, std::uint64_t offset) {
  LARGE_INTEGER where;
  where.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle_of(file), where, nullptr, FILE_BEGIN)) throw_last_error();
}

void seek_to_start_if_any(const File& file) {
  if (is_disk_file(handle_of(file))) seek_to(file, 0);
}

void truncate_to(const File& file, std::uint64_t size) {
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(handle_of(file), FileEndOfFileInfo, &end, sizeof end))
    throw_last_error();
}

void flush_to_disk(const File& file) {
  // Devices, pipes and the console cannot be flushed.
  if (!is_disk_file(handle_of(file))) return;
  if (!FlushFileBuffers(handle_of(file))) throw_last_error();
}

std::optional<FileStatus> find_status(const std::string& path) noexcept {
  try {
    return status_of_path(path, false, false);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<FileStatus> status_unless_missing(const std::string& path) {
  return status_of_path(path, false, true);
}

std::optional<FileStatus> find_link_status(const std::string& path) noexcept {
  try {
    return status_of_path(path, true, false);
  } catch (...) {
    return std::nullopt;
  }
}

FileStatus status_of(const File& file) {
  return status_from(handle_of(file), false);
}

bool is_folder(const std::string& path) noexcept {
  DWORD attributes = attributes_of(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_executable(const std::string& path) noexcept {
  DWORD attributes = attributes_of(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string folder_of(const std::string& path) {
  // "C:" names the current folder of drive C, and "C:name" a file in it.
  std::string::size_type start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::string::size_type slash = path.find_last_of("/\\");
  if (slash == std::string::npos || slash < start) return start == 2 ? path.substr(0, 2) : ".";
  // A separator right after the drive, or at the start, is the root itself.
  if (slash == start) return path.substr(0, start + 1);
  std::string folder = path.substr(0, slash);
  while (folder.size() > start + 1 && is_separator(folder.back())) folder.pop_back();
  return folder;
}

std::string follow_links(std::string path) {
  // The system follows a file's symbolic link itself when the file is opened or replaced.
  return path;
}

void check_writable(const std::string& path) {
  DWORD attributes = attributes_of(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) throw_last_error();
  // Windows refuses to replace or write a read-only file (Wine replaces one all the same).
  if (attributes & FILE_ATTRIBUTE_READONLY) win32::throw_windows_error(ERROR_ACCESS_DENIED);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw Error(kPathFileAccessError);
  HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) fail_open(path);
  CloseHandle(handle);
}

void remove_file(const std::string& path) {
  if (DeleteFileW(wide(path).c_str())) return;
  DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return;
  win32::throw_windows_error(code);
}

void rename_over(const std::string& from, const std::string& to) {
  std::wstring target = full_path(to);
  DWORD attributes = GetFileAttributesW(target.c_str());
  // Windows refuses to replace a read-only file; Wine would replace it all the same.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    win32::throw_windows_error(ERROR_ACCESS_DENIED);
  if (!MoveFileExW(full_path(from).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw_last_error();
}

std::string last_part(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void rename_to_new(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file. A name taken is 58 here,
  // as on POSIX, where the old programs' rename over a file reported 75.
  if (!MoveFileExW(full_path(from).c_str(), full_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
      throw Error(kFileAlreadyExists, static_cast<int>(code));
    throw_last_error();
  }
}

bool is_missing_file(const Error& error) {
  return error.system_code() == ERROR_FILE_NOT_FOUND || error.system_code() == ERROR_PATH_NOT_FOUND;
}

bool refused_new_file(const Error& error) {
  return error.system_code() == ERROR_ACCESS_DENIED;
}

bool refused_replace(const Error& /*error*/) {
  return false;
}

void TemporaryFile::remove() noexcept {
  if (!path_.empty()) {
    try {
      DeleteFileW(wide(path_).c_str());
    } catch (const Error&) {
    }
  }
  path_.clear();
}

std::string make_temporary_file(const std::string& folder, std::string_view prefix) {
  static unsigned counter = 0;
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string base = folder;
  if (!base.empty() && !is_separator(base.back()) && base.back() != ':') base += '\\';
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned long long seed =
        GetTickCount64() * 2654435761u + GetCurrentProcessId() * 40503u + (counter++) * 2246822519u;
    std::string name = base + std::string(prefix);
    for (int i = 0; i < 6; ++i) {
      name += kLetters[seed % 36];
      seed /= 36;
    }
    // Hidden, as a POSIX name that starts with a dot is, until the replace gives it the old
    // file's attributes.
    HANDLE handle = CreateFileW(wide(name).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return name;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) fail_open(name);
  }
  win32::throw_windows_error(ERROR_FILE_EXISTS);
}

void keep_owner_and_mode(const File& file, const FileStatus& old) {
  // The new file has the folder's inherited rights, as any new file there; it keeps the old
  // file's attributes.
  set_attributes(file, old.permissions & kKeptAttributes);
}

void give_owner_only_mode(const File& file) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) throw_last_error();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  BOOL got = GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  if (!got) throw_last_error();
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  DWORD acl_size = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
  std::vector<unsigned char> acl_bytes(acl_size);
  PACL acl = reinterpret_cast<PACL>(acl_bytes.data());
  if (!InitializeAcl(acl, acl_size, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid))
    throw_last_error();
  std::wstring path = full_path(file.name());
  // Protected: the folder's inherited entries, which may let others read, are dropped.
  DWORD result = SetNamedSecurityInfoW(
      path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, acl, nullptr);
  if (result != ERROR_SUCCESS) win32::throw_windows_error(result);
}

void give_new_file_mode(const File& file) {
  set_attributes(file, FILE_ATTRIBUTE_ARCHIVE);
}

void flush_folder(const std::string& folder) {
  // A folder cannot be flushed on Windows; the move was made with MOVEFILE_WRITE_THROUGH, which
  // returns only once it is on the disk. What is no folder is refused, as elsewhere.
  DWORD attributes = attributes_of(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) throw_last_error();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) win32::throw_windows_error(ERROR_DIRECTORY);
}

}  // namespace tk::platform
