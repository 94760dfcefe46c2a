// The sequence of replacing a file by a whole new one, over the platform's file operations.

#include "common/file_replace.h"

#include <cerrno>

#include "common/error.h"

namespace tk {

namespace {

// Errors of a folder that takes no new file, or no replaced one, while its files stay writable.
// On a read-only file system the old file is then written over too, and that write reports it.
bool refused_by_folder(const Error& error) {
  int system_errno = error.system_errno();
  return system_errno == EACCES || system_errno == EPERM || system_errno == EROFS;
}

// Gives the written temporary file the old file's owner and permission bits (a new file the
// bits a newly made file gets), then flushes it to the disk.
void settle(const std::string& temporary, const ReplaceTarget& target) {
  platform::File file = platform::open_file(temporary, platform::OpenFor::kReading);
  if (target.old) {
    platform::keep_owner_and_mode(file, *target.old);
  } else {
    platform::give_new_file_mode(file);
  }
  platform::flush_to_disk(file);
  file.close();
}

}  // namespace

void replace_file(const ReplaceTarget& target, std::string_view temporary_prefix,
                  const ContentWriter& write, bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  const std::string folder = platform::folder_of(target.path);
  std::string made;
  try {
    made = platform::make_temporary_file(folder, temporary_prefix);
  } catch (const Error& e) {
    if (!target.old || !refused_by_folder(e)) throw;
    return write(target.path, true);
  }
  platform::TemporaryFile temporary(made);
  write(temporary.path(), false);
  settle(temporary.path(), target);
  try {
    platform::rename_over(temporary.path(), target.path);
  } catch (const Error& e) {
    // A sticky folder lets anyone make files in it but replace only their own.
    if (!target.old || !refused_by_folder(e)) throw;
    temporary.remove();
    return write(target.path, true);
  }
  temporary.keep();
  if (replaced != nullptr) *replaced = true;
  // Flushing the folder makes the rename itself survive a crash.
  platform::flush_folder(folder);
}

}  // namespace tk
