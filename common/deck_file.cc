#include "common/deck_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/error.h"
#include "common/file_replace.h"
#include "common/number_text.h"

namespace tk {

namespace {

constexpr int kDeckChannel = 1;
constexpr int kTemporaryChannel = 2;
constexpr int kRuleLength = 78;

bool holds(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

// Writes the deck file's lines for `name` to the file `path`, opened on channel 1; `path` is
// `name` itself, or the temporary file that is to replace it.
void write_deck_lines(Console& console, const std::string& path, const std::string& name,
                      double seed, const std::array<int, kCardCount>& positions,
                      const std::array<std::string_view, kCardCount>& descriptions) {
  std::vector<std::string> lines = deck_file_lines(name, seed, positions, descriptions);
  console.files.open(path, FileMode::kOutput, kDeckChannel);
  try {
    for (const std::string& line : lines) console.write_item(kDeckChannel, line, Ending::kLineEnd);
  } catch (const Error&) {
    // What was written so far stays in the file; the first failure is the one reported.
    try {
      console.files.close(kDeckChannel);
    } catch (const Error&) {
    }
    throw;
  }
  console.files.close(kDeckChannel);
}

// The regular file that writing to `name` would empty, reached directly or through symbolic
// links, with its status; nothing when `name` reaches no such file (a new name, a device, a
// fifo), which is then written in place.
std::optional<std::string> file_to_replace(const std::string& name, struct stat& old) {
  if (::stat(name.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return std::nullopt;
  // A link that cannot be followed ends the walk where it stands.
  std::string target = follow_links(name).path;
  struct stat reached;
  if (::lstat(target.c_str(), &reached) != 0 || !S_ISREG(reached.st_mode) ||
      reached.st_dev != old.st_dev || reached.st_ino != old.st_ino) {
    return std::nullopt;
  }
  return target;
}

// Errors of a folder that takes no new file, or no replaced one, while its files stay writable.
bool refused_by_folder(int system_errno) {
  return system_errno == EACCES || system_errno == EPERM || system_errno == EROFS;
}

// Gives the written temporary file the old file's permission bits (and, where the system
// allows it, its owner and group), then flushes it to the disk.
void settle(const std::string& temporary, const struct stat& old, const std::string& name) {
  FileDescriptor file(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) throw_system_error(errno, name);
  if (int error = copy_owner_and_mode(file.get(), old)) throw_system_error(error, name);
  if (::fsync(file.get()) != 0) throw_system_error(errno, name);
}

}  // namespace

std::vector<std::string> deck_file_lines(
    const std::string& name, double seed, const std::array<int, kCardCount>& positions,
    const std::array<std::string_view, kCardCount>& descriptions) {
  std::vector<std::string> lines;
  lines.reserve(kCardCount + 8);
  lines.emplace_back();
  lines.emplace_back(kDeckHeader);
  lines.emplace_back(kRuleLength, '-');
  // A card line is the position through "### " joined with the description through "&".
  for (int card = 0; card < kCardCount; ++card) {
    lines.push_back(position_field(positions[card]) + std::string(descriptions[card]));
  }
  lines.emplace_back();
  lines.emplace_back(kMagicText);
  lines.emplace_back();
  // In a file a zoned item always pads to its zone, whatever its length.
  const std::string label = std::string(kFileNameLabel);
  lines.push_back(label + zone_padding(static_cast<int>(label.size())) + name);
  const std::string number = std::string(kNumberLabel);
  lines.push_back(number + zone_padding(static_cast<int>(number.size())) + number_text(seed));
  return lines;
}

void write_deck_file(Console& console, const std::string& name, double seed,
                     const std::array<int, kCardCount>& positions,
                     const std::array<std::string_view, kCardCount>& descriptions) {
  struct stat old;
  std::optional<std::string> target = file_to_replace(name, old);
  if (!target) return write_deck_lines(console, name, name, seed, positions, descriptions);

  // An existing deck file may be a game months old: the new one is written beside it and
  // renamed over it only once it is whole on the disk, so a full disk leaves the old one as it
  // was. The checks that opening it for writing would make come first, in the same order.
  if (console.files.is_file_open(name)) throw Error(kFileAlreadyOpen);
  if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
    throw_system_error(errno, name);
  }
  const std::string folder = folder_of(*target);
  std::string pattern = folder + "/.tkdk-XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (refused_by_folder(error)) {
      return write_deck_lines(console, name, name, seed, positions, descriptions);
    }
    throw_system_error(error, name);
  }
  ::close(fd);
  TemporaryFile temporary(pattern);
  write_deck_lines(console, temporary.path(), name, seed, positions, descriptions);
  settle(temporary.path(), old, name);
  if (::rename(temporary.path().c_str(), target->c_str()) != 0) {
    int error = errno;
    // A sticky folder lets anyone make files in it but replace only their own.
    if (refused_by_folder(error)) {
      temporary.remove();
      return write_deck_lines(console, name, name, seed, positions, descriptions);
    }
    throw_system_error(error, name);
  }
  temporary.keep();
  // Flushing the folder makes the rename itself survive a crash.
  if (int error = flush_folder(folder)) throw_system_error(error, name);
}

bool is_deck_file(Console& console, const std::string& name) {
  return is_deck_file(console.files, name);
}

bool is_deck_file(TextFiles& files, const std::string& name) {
  files.close(kDeckChannel);
  files.open(name, FileMode::kInput, kDeckChannel);
  // A file named by mistake can be huge: its lines are searched in the read buffer, not copied.
  if (files.skip_past_line_holding(kDeckChannel, kMagicText)) return true;
  files.close(kDeckChannel);
  return false;
}

bool holds_card_line(Console& console, const std::string& name) {
  console.files.close(kDeckChannel);
  console.files.open(name, FileMode::kInput, kDeckChannel);
  while (!console.files.at_end_of_file(kDeckChannel)) {
    if (is_card_line(console.files.read_line(kDeckChannel))) return true;
  }
  return false;
}

bool is_card_line(std::string_view line) {
  auto is_digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  return line.size() >= 4 && is_digit(line[0]) && is_digit(line[1]) && is_digit(line[2]) &&
         line[3] == ' ';
}

std::optional<std::string> find_card_line(Console& console, const std::string& name,
                                          std::string_view key) {
  console.files.close(kDeckChannel);
  console.files.open(name, FileMode::kInput, kDeckChannel);
  while (!console.files.at_end_of_file(kDeckChannel)) {
    std::string line = console.files.read_line(kDeckChannel);
    if (is_card_line(line) && holds(line, key)) return line;
  }
  return std::nullopt;
}

int rewrite_without(Console& console, const std::string& name, std::string_view key) {
  console.files.open(std::string(kTemporaryDeckFile), FileMode::kOutput, kTemporaryChannel);
  try {
    console.files.close(kDeckChannel);
    console.files.open(name, FileMode::kInput, kDeckChannel);
  } catch (const Error&) {
    // Nothing has been written to the temporary file yet, so closing it cannot fail on its text.
    try {
      console.files.close(kTemporaryChannel);
    } catch (const Error&) {
    }
    throw;
  }
  int left_out = 0;
  while (!console.files.at_end_of_file(kDeckChannel)) {
    std::string line = console.files.read_line(kDeckChannel);
    // The file name and number lines can hold the key too; they are the deck's only record of
    // how it was made, so only card lines are ever left out.
    if (is_card_line(line) && holds(line, key)) {
      ++left_out;
    } else {
      console.write_item(kTemporaryChannel, line, Ending::kLineEnd);
    }
  }
  console.files.close(kDeckChannel);
  console.files.close(kTemporaryChannel);
  return left_out;
}

}  // namespace tk
