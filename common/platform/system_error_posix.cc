// Which numbered error each errno of the system stands for.

#include "common/platform/system_error_posix.h"

#include <cerrno>

#include "common/error.h"
#include "common/platform/files.h"

namespace tk::platform {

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
