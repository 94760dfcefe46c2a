// The sequence of replacing a file by a whole new one, and the write over a file in place, over
// the platform's file operations.

#include "common/platform/file_replace.h"

#include <algorithm>

#include "common/error.h"

namespace tk {

namespace {

// Lets only the owner at a file before a byte of it is written, so that no other user ever
// reads any.
void close_to_others(const std::string& path) {
  platform::File file = platform::open_file(path, platform::OpenFor::kWritingKept);
  platform::give_owner_only_mode(file);
  file.close();
}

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
  // After the old file's mode, which it narrows.
  if (target.owner_only) platform::give_owner_only_mode(file);
  platform::flush_to_disk(file);
  file.close();
}

// Writes the first bytes of the new content over the file from its start and cuts the file to
// the new length `length`.
void write_start_and_cut(const platform::File& file, std::string_view bytes, std::uint64_t length,
                         Overwrite& progress) {
  platform::seek_to(file, 0);
  platform::write_all(file, bytes, progress.written);
  platform::truncate_to(file, length);
  progress.cut = true;
}

}  // namespace

ReplaceTarget write_target(const std::string& name) {
  ReplaceTarget target{platform::follow_links(name), std::nullopt};
  target.old = platform::status_unless_missing(target.path);
  return target;
}

void replace_file(const ReplaceTarget& target, std::string_view temporary_prefix,
                  const ContentWriter& write, bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  const std::string folder = platform::folder_of(target.path);
  std::string made;
  try {
    made = platform::make_temporary_file(folder, temporary_prefix);
  } catch (const Error& e) {
    if (!target.old || target.owner_only || !platform::refused_new_file(e)) throw;
    return write(target.path, true);
  }
  platform::TemporaryFile temporary(made);
  if (target.owner_only) close_to_others(temporary.path());
  write(temporary.path(), false);
  settle(temporary.path(), target);
  try {
    platform::rename_over(temporary.path(), target.path);
  } catch (const Error& e) {
    if (!target.old || target.owner_only || !platform::refused_replace(e)) throw;
    temporary.remove();
    return write(target.path, true);
  }
  temporary.keep();
  if (replaced != nullptr) *replaced = true;
  // Flushing the folder makes the rename itself survive a crash.
  platform::flush_folder(folder);
}

void make_new_file(const std::string& path, std::string_view temporary_prefix,
                   const ContentWriter& write, bool owner_only) {
  const std::string folder = platform::folder_of(path);
  platform::TemporaryFile temporary(platform::make_temporary_file(folder, temporary_prefix));
  ReplaceTarget target{path, std::nullopt, owner_only};
  if (owner_only) close_to_others(temporary.path());
  write(temporary.path(), false);
  settle(temporary.path(), target);
  platform::rename_to_new(temporary.path(), path);
  temporary.keep();
  platform::flush_folder(folder);
}

void write_over(const platform::File& file, std::string_view bytes, Overwrite& progress) {
  write_start_and_cut(file, bytes, bytes.size(), progress);
}

bool put_back_over(const platform::File& file, const std::string& old, const Overwrite& failed) {
  std::size_t size = failed.cut ? old.size() : std::min(failed.written, old.size());
  Overwrite again;
  try {
    write_start_and_cut(file, std::string_view(old).substr(0, size), old.size(), again);
    platform::flush_to_disk(file);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace tk
