// The error table's lookups, and which numbered error each errno of the system stands for.

#include "common/error.h"

#include <cerrno>

#include "common/platform/files.h"

namespace tk {

Error::Error(int code, int system_errno) noexcept : code_(code), system_errno_(system_errno) {}

const char* Error::what() const noexcept {
  return error_message(code_);
}

namespace {

const NumberedError* find_entry(int code) noexcept {
  for (const NumberedError& entry : kErrorTable) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

const char* error_message(int code) noexcept {
  const NumberedError* entry = find_entry(code);
  return entry != nullptr ? entry->message : "Unprintable error";
}

bool is_in_error_table(int code) noexcept {
  return find_entry(code) != nullptr;
}

int error_code_for_errno(int system_errno, const std::string& path) {
  switch (system_errno) {
    case ENOENT:
      // A missing file and a missing folder both come back as ENOENT; the folder tells them apart.
      return path.find('/') == std::string::npos || platform::is_folder(platform::folder_of(path))
                 ? kFileNotFound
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
#ifdef EDQUOT  // which the Windows C runtime does not have
    case EDQUOT:
#endif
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

}  // namespace tk
