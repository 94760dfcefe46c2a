// The sequence of replacing a file by a whole new one, over the platform's file operations.

#include "common/file_replace.h"

#include "common/error.h"

namespace tk {

namespace {

// Gives the written temporary file the old file's owner and permission bits (a new file the
// bits a newly made file gets), then flushes it to the disk.
void settle(const std::string& temporary, const ReplaceTarget& target) {
  // Through a handle that may write: Windows flushes a file through no other.
  platform::File file = platform::open_file(temporary, platform::OpenFor::kWritingKept);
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
    if (!target.old || !platform::refused_new_file(e)) throw;
    return write(target.path, true);
  }
  platform::TemporaryFile temporary(made);
  write(temporary.path(), false);
  settle(temporary.path(), target);
  try {
    platform::rename_over(temporary.path(), target.path);
  } catch (const Error& e) {
    if (!target.old || !platform::refused_replace(e)) throw;
    temporary.remove();
    return write(target.path, true);
  }
  temporary.keep();
  if (replaced != nullptr) *replaced = true;
  // Flushing the folder makes the rename itself survive a crash.
  platform::flush_folder(folder);
}

void create_file_whole(const std::string& path, std::string_view temporary_prefix,
                       std::string_view bytes) {
  const std::string folder = platform::folder_of(path);
  platform::TemporaryFile temporary(platform::make_temporary_file(folder, temporary_prefix));
  platform::File file = platform::open_file(temporary.path(), platform::OpenFor::kWritingKept);
  platform::write_all(file, bytes);
  platform::give_new_file_mode(file);
  platform::flush_to_disk(file);
  file.close();
  platform::move_to_new_name(temporary.path(), path);
  temporary.keep();
  platform::flush_folder(folder);
}

}  // namespace tk
