// The deck file: writing it whole, telling one by its magic text, and finding and leaving out
// card lines.

#include "common/deck/deck_file.h"

#include <string>

#include "common/console/number_text.h"
#include "common/error.h"
#include "common/platform/file_replace.h"

namespace tk {

namespace {

constexpr int kTemporaryChannel = 2;
constexpr int kRuleLength = 78;

bool holds(std::string_view line, std::string_view text) {
  return line.find(text) != std::string_view::npos;
}

// Appends line `index` of the deck file to `text`, without its line end.
void append_deck_file_line(std::string& text, int index, const std::string& name, double seed,
                           const std::array<int, kCardCount>& positions,
                           const std::array<std::string_view, kCardCount>& descriptions) {
  if (index >= kFirstCardLine && index < kEmptyAfterCardsLine) {
    // A card line is the position through "### " joined with the description through "&".
    int card = index - kFirstCardLine;
    append_position_field(text, positions[card]);
    text += descriptions[card];
    return;
  }
  // In a file a zoned item always pads to its zone, whatever its length.
  auto zoned = [&text](std::string_view label) {
    text += label;
    text.append(static_cast<std::size_t>(zone_padding_length(static_cast<int>(label.size()))), ' ');
  };
  if (index == kHeaderLine) {
    text += kDeckHeader;
  } else if (index == kRuleLine) {
    text.append(kRuleLength, '-');
  } else if (index == kMagicLine) {
    text += kMagicText;
  } else if (index == kFileNameLine) {
    zoned(kFileNameLabel);
    text += name;
  } else if (index == kNumberLine) {
    zoned(kNumberLabel);
    text += number_text(seed);
  }
  // The other lines are empty: the first, the one after the cards and the one after the magic
  // line.
}

// Writes the deck file's lines for `name` to the file `path`, opened on channel 1; `path` is
// `name` itself, or the temporary file that is to replace it. The text is made whole first and
// handed over in one piece.
void write_deck_lines(TextFiles& files, const std::string& path, const std::string& name,
                      double seed, const std::array<int, kCardCount>& positions,
                      const std::array<std::string_view, kCardCount>& descriptions) {
  // Room for every line: the card lines, the fixed lines, the name and the number's text, which
  // is never as long as 32 characters.
  constexpr std::size_t kNumberRoom = 32;
  std::size_t size = kDeckHeader.size() + kRuleLength + kMagicText.size() + 2 * kZoneWidth +
                     name.size() + kNumberRoom + 2 * kDeckFileLines;
  for (std::string_view description : descriptions) size += 4 + description.size();
  std::string text;
  text.reserve(size);
  for (int index = 0; index < kDeckFileLines; ++index) {
    append_deck_file_line(text, index, name, seed, positions, descriptions);
    text += "\r\n";
  }
  files.open(path, FileMode::kOutput, kDeckChannel);
  try {
    files.write(kDeckChannel, text);
  } catch (const Error&) {
    // What was written so far stays in the file; the first failure is the one reported.
    try {
      files.close(kDeckChannel);
    } catch (const Error&) {
    }
    throw;
  }
  files.close(kDeckChannel);
}

// The regular file that writing to `name` would empty, reached directly or through symbolic
// links, with its status; nothing when `name` reaches no such file (a new name, a device, a
// fifo), which is then written in place. Raises 70 for a link that must not be followed.
std::optional<ReplaceTarget> file_to_replace(const std::string& name) {
  std::optional<platform::FileStatus> old = platform::find_status(name);
  if (!old || old->kind != platform::FileKind::kRegular) return std::nullopt;
  ReplaceTarget reached;
  try {
    reached = write_target(name);
  } catch (const Error& e) {
    // A link that another user may have planted in a shared folder is never written through.
    if (e.code() == kPermissionDenied) throw;
    return std::nullopt;  // a link that cannot be followed otherwise is written through in place
  }
  if (!reached.old || reached.old->kind != platform::FileKind::kRegular ||
      reached.old->identity != old->identity) {
    return std::nullopt;
  }
  return ReplaceTarget{reached.path, old};
}

}  // namespace

std::string deck_file_line(int index, const std::string& name, double seed,
                           const std::array<int, kCardCount>& positions,
                           const std::array<std::string_view, kCardCount>& descriptions) {
  std::string line;
  append_deck_file_line(line, index, name, seed, positions, descriptions);
  return line;
}

void write_deck_file(Console& console, const std::string& name, double seed,
                     const std::array<int, kCardCount>& positions,
                     const std::array<std::string_view, kCardCount>& descriptions) {
  write_deck_file(console.files, name, seed, positions, descriptions);
}

void write_deck_file(TextFiles& files, const std::string& name, double seed,
                     const std::array<int, kCardCount>& positions,
                     const std::array<std::string_view, kCardCount>& descriptions) {
  std::optional<ReplaceTarget> target = file_to_replace(name);
  if (!target) return write_deck_lines(files, name, name, seed, positions, descriptions);
  // An existing deck file may be a game months old: it is replaced by a whole new one, so a full
  // disk leaves the old one as it was. The checks that opening it for writing would make come
  // first, in the same order.
  if (files.is_file_open(name)) throw Error(kFileAlreadyOpen);
  platform::check_writable(target->path);
  replace_file(*target, ".tkdk-", [&](const std::string& path, bool in_place) {
    write_deck_lines(files, in_place ? name : path, name, seed, positions, descriptions);
  });
}

bool is_deck_file(Console& console, const std::string& name) {
  return is_deck_file(console.files, name);
}

bool is_deck_file(TextFiles& files, const std::string& name) {
  files.close(kDeckChannel);
  // A deck file is a regular file: a device, a fifo or a folder is no deck file.
  if (!files.open_regular(name, kDeckChannel)) return false;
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

int card_line_position(std::string_view line) {
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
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

int rewrite_without(Console& console, const std::string& name, std::string_view key,
                    std::string* written) {
  if (written != nullptr) written->clear();
  console.files.open_own(std::string(kTemporaryDeckFile), FileMode::kOutput, kTemporaryChannel);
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
      if (written != nullptr) written->append(line).append("\r\n");
    }
  }
  console.files.close(kDeckChannel);
  console.files.close(kTemporaryChannel);
  return left_out;
}

}  // namespace tk
