// The copy command's copy: the destination is replaced by a whole new file, or written over
// where its folder takes no new file. Both files are regular, so that nothing it does waits on
// another program while interrupts are held back.

#include "tkcmd/atomic_copy.h"

#include <new>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/platform/file_replace.h"
#include "common/platform/files.h"
#include "common/platform/signals.h"

namespace tk::tkcmd {

namespace {

// A copy under way, and the name that an error is reported with: the source's while the source
// is opened or read, the destination's otherwise.
struct Copy {
  const std::string& source;
  const std::string& destination;
  const std::string* blamed = &source;
  // What a failure left behind, when the user must know it; it follows the message.
  std::string note = "";
};

// Reads the next piece of the source into `buffer`; 0 at its end.
std::size_t read_source(Copy& copy, const platform::File& in, std::vector<char>& buffer) {
  copy.blamed = &copy.source;
  std::size_t got = platform::read_some(in, buffer.data(), buffer.size());
  copy.blamed = &copy.destination;
  return got;
}

// The source from its start; a pipe, which has no start to go back to, from where it stands.
void rewind_source(Copy& copy, const platform::File& in) {
  copy.blamed = &copy.source;
  platform::seek_to_start_if_any(in);
  copy.blamed = &copy.destination;
}

// Writes the source into the new, empty file `path`.
void copy_into(Copy& copy, const platform::File& in, const std::string& path) {
  rewind_source(copy, in);
  platform::File out = platform::open_file(path, platform::OpenFor::kOverwriting);
  std::vector<char> buffer(1 << 16);
  while (std::size_t got = read_source(copy, in, buffer)) {
    platform::write_all(out, std::string_view(buffer.data(), got));
  }
  out.close();
}

// Writes over the existing file itself, as a plain copy does: used where no new file can be
// made beside it. It is never emptied first, and when the new bytes cannot all be written its
// old bytes are put back; the message says whether that worked. Only a kill on the way can
// leave it holding part of each.
void copy_in_place(Copy& copy, const platform::File& in, const std::string& target) {
  // The source is read whole first, so that a failed read leaves the destination untouched.
  rewind_source(copy, in);
  copy.blamed = &copy.source;
  std::string bytes = platform::read_to_end(in);
  copy.blamed = &copy.destination;
  // A file that may be written but not read is written all the same; its old bytes are then
  // not known and cannot be put back.
  platform::File out;
  std::optional<std::string> old;
  try {
    out = platform::open_file(target, platform::OpenFor::kReadingAndWritingKept,
                              platform::FileKinds::kRegularOnly);
    old = platform::read_to_end(out);
  } catch (const Error& e) {
    if (e.code() != kPermissionDenied || out.is_open()) throw;
    out = platform::open_file(target, platform::OpenFor::kWritingKept,
                              platform::FileKinds::kRegularOnly);
  }
  Overwrite progress;
  try {
    write_over(out, bytes, progress);
    platform::flush_to_disk(out);
  } catch (const Error&) {
    bool restored = old && put_back_over(out, *old, progress);
    copy.note =
        restored ? " (its old content was put back)" : " (its old content could not be put back)";
    throw;
  }
  out.close();
}

CopyResult copy_or_raise(Copy& copy) {
  // A fifo or a device could hold the copy for ever, or feed it without end.
  platform::File in = platform::open_file(copy.source, platform::OpenFor::kReading,
                                          platform::FileKinds::kRegularOnly);
  platform::FileStatus source_status = platform::status_of(in);

  copy.blamed = &copy.destination;
  ReplaceTarget target = write_target(copy.destination);
  // A name ending in "/" names a folder, and there is none.
  if (!target.old && target.path.back() == '/') throw Error(kPathNotFound);
  if (target.old) {
    if (target.old->kind == platform::FileKind::kFolder) throw Error(kPathFileAccessError);
    if (target.old->identity == source_status.identity) {
      return CopyResult{kDeviceIoError, "File cannot be copied onto itself - " + copy.destination};
    }
    if (target.old->kind != platform::FileKind::kRegular) throw Error(kPathFileAccessError);
    platform::check_writable(target.path);
  }
  // From here on nothing waits on another program, and an interrupt would only leave the
  // destination unsure and a temporary file behind; one that comes meanwhile ends the program
  // once the copy is done.
  platform::InterruptsHeldBack held_back;
  bool replaced = false;
  try {
    replace_file(
        target, ".tkcmd-",
        [&](const std::string& path, bool in_place) {
          if (in_place) {
            copy_in_place(copy, in, path);
          } else {
            copy_into(copy, in, path);
          }
        },
        &replaced);
  } catch (const Error&) {
    // After the rename only the flush of the folder can fail: the copy is there, but unsure.
    if (replaced) copy.note = " (copied, but its folder could not be flushed to disk)";
    throw;
  }
  return {};
}

}  // namespace

CopyResult copy_file(const std::string& source, const std::string& destination) {
  Copy copy{source, destination};
  try {
    return copy_or_raise(copy);
  } catch (const Error& e) {
    return CopyResult{e.code(), std::string(e.what()) + " - " + *copy.blamed + copy.note};
  } catch (const std::bad_alloc&) {
    return CopyResult{kOutOfMemory, std::string(kOutOfMemory.message) + " - " + *copy.blamed};
  }
}

}  // namespace tk::tkcmd
