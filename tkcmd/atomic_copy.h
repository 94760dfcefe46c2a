#ifndef TK_TKCMD_ATOMIC_COPY_H_
#define TK_TKCMD_ATOMIC_COPY_H_

// The copy that tkcmd makes, so that a failed copy never leaves the deleter's deck file half
// written.

#include <string>

namespace tk::tkcmd {

/// How a copy ended.
struct CopyResult {
  /// 0 on success, otherwise the number of the error table that names the failure.
  int code = 0;
  /// The one-line message naming the failure ("File not found - deck.dek"); empty on success.
  std::string problem;
};

/// Copies the file `source` over `destination`; the destination is at every moment either its
/// old content or its new content, whole, except where its folder allows no new file.
CopyResult copy_file(const std::string& source, const std::string& destination);

}  // namespace tk::tkcmd

#endif  // TK_TKCMD_ATOMIC_COPY_H_
