#ifndef TK_COMMON_FILE_REPLACE_H_
#define TK_COMMON_FILE_REPLACE_H_

// Replacing a file by a whole new one, so that a failed write leaves the old one as it was: the
// new content is written beside it under a temporary name, given the old file's owner and
// permission bits, flushed, renamed over it, and the rename flushed with the folder. Where the
// folder takes no new file, or lets no file be replaced, the old file is written over instead.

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
};

/// Writes the new content to the existing file `path`.
using ContentWriter = std::function<void(const std::string& path, bool in_place)>;
// `path` is an empty temporary file, or with `in_place` the target itself, which the writer then
// empties.

/// Replaces the file of `target` by the content that `write` writes; raises a failure.
void replace_file(const ReplaceTarget& target, std::string_view temporary_prefix,
                  const ContentWriter& write, bool* replaced = nullptr);
// The temporary file's name starts with `temporary_prefix`; after a failure none is left. With
// `replaced` given, it tells whether the new content was in place when the failure came: then
// only the flush of the folder after the rename failed, and the rename may not survive a crash.

/// Makes the new file `path` holding `bytes`, whole or not at all; raises a failure.
void create_file_whole(const std::string& path, std::string_view temporary_prefix,
                       std::string_view bytes);
// The bytes are written beside it under a temporary name that starts with `temporary_prefix`,
// flushed, and moved to `path` by a move that never replaces: 58 when anything has that name,
// even a link. A failure leaves no temporary file, and only a kill can leave one.

}  // namespace tk

#endif  // TK_COMMON_FILE_REPLACE_H_
