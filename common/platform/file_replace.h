#ifndef TK_COMMON_PLATFORM_FILE_REPLACE_H_
#define TK_COMMON_PLATFORM_FILE_REPLACE_H_

// Replacing a file by a whole new one, so that a failed write leaves the old one as it was: the
// new content is written beside it under a temporary name, given the old file's owner and
// permission bits, flushed, renamed over it, and the rename flushed with the folder. Where the
// folder takes no new file, or lets no file be replaced, the old file is written over instead,
// never emptied first, with its old bytes put back after a failure. The one place where the
// suite's programs learn which file a write reaches and how it is replaced.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform/files.h"

namespace tk {

/// The file that a replace is to put new content in.
struct ReplaceTarget {
  /// The name a write reaches, links followed.
  std::string path;
  /// The status of the file there now; nothing when there is none yet.
  std::optional<platform::FileStatus> old;
  /// Only the owner may read or write the new file, whatever the old one allowed; it is never
  /// written over in place, which would let a failure leave it half written.
  bool owner_only = false;
};

/// The file that a write to `name` reaches, links followed, with its status now.
/// Nothing in `old` when no file stands there yet. Raises the error of a link that cannot be
/// followed, and 70 for one that must not be (another user's, in a folder that anyone may write).
ReplaceTarget write_target(const std::string& name);

/// Writes the new content to the existing file `path`.
/// `path` is an empty temporary file, or with `in_place` the target itself, which the writer then
/// empties.
using ContentWriter = std::function<void(const std::string& path, bool in_place)>;

/// Replaces the file of `target` by the content that `write` writes; raises a failure.
/// The temporary file's name starts with `temporary_prefix`; after a failure none is left. With
/// `replaced` given, it tells whether the new content was in place when the failure came: then
/// only the flush of the folder after the rename failed, and the rename may not survive a crash.
void replace_file(const ReplaceTarget& target, std::string_view temporary_prefix,
                  const ContentWriter& write, bool* replaced = nullptr);

/// Makes the new file `path` with the content that `write` writes (to an empty temporary file
/// beside it), flushed, then given its name; 58 when something stands there already. After a
/// failure, or a kill at any moment, `path` is absent or whole.
void make_new_file(const std::string& path, std::string_view temporary_prefix,
                   const ContentWriter& write, bool owner_only = false);

/// How far a write over a file got before it failed.
struct Overwrite {
  /// The bytes written from the start.
  std::size_t written = 0;
  /// The file has been cut to the new length.
  bool cut = false;
};

/// Writes `bytes` over the open regular file `file` from its start and cuts it to their length.
/// The file is never emptied first, so a file that only grew since its old bytes were read holds
/// them at every moment; `progress` tells how far a failed write got.
void write_over(const platform::File& file, std::string_view bytes, Overwrite& progress);

/// Puts the file's old bytes `old` back after a failed write_over, and flushes it to the disk.
/// Only the start that the new bytes reached, and the length, differ from them, so little has to
/// be written again and a full disk does not stand in the way. True when the file holds its old
/// bytes again.
bool put_back_over(const platform::File& file, const std::string& old, const Overwrite& failed);

}  // namespace tk

#endif  // TK_COMMON_PLATFORM_FILE_REPLACE_H_
