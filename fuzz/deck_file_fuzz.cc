// Gives arbitrary files to the deck file test, the card search and the deleter's rewrite, and
// checks each against the lines the reader's rules give.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/deck/deck_file.h"
#include "common/error.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/line_model.h"

namespace {

using tk::fuzz::check;

// Key number k (0..323): the positions 201..362, then the cards A1H..A162H.
std::string key_for(unsigned k) {
  k %= 2 * tk::kCardCount;
  if (k < tk::kCardCount) return std::to_string(201 + k);
  return "A" + std::to_string(k - tk::kCardCount + 1) + "H";
}

bool holds(const std::string& line, std::string_view text) {
  return line.find(text) != std::string::npos;
}

// The index of the first line over the longest length, or the number of lines.
std::size_t first_long_line(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() > tk::fuzz::kLongestLine) return i;
  return lines.size();
}

std::string read_whole(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs `step` and tells whether it raised error 5 (a line too long); any other error is a
// finding.
template <typename Step>
bool raises_long_line(Step step, std::string_view input) {
  try {
    step();
    return false;
  } catch (const tk::Error& e) {
    check(e.code() == tk::kIllegalFunctionCall, "a deck file read raises an unexpected error",
          input);
    return true;
  }
}

// The folder in which the rewrite writes its temporary deck file; it goes when the fuzzer ends.
// Its name is kept in plain bytes, which no destructor takes away before the exit handler runs.
const char* temporary_folder() {
  static char name[] = "/tmp/tk-deck-fuzz.XXXXXX";
  static const bool made = [] {
    if (mkdtemp(name) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return true;
  }();
  (void)made;
  return name;
}

// The rewrite writes "#Ztktemp.xxx" in the current folder, so it runs in a folder of its own;
// the fuzzer's folder is given back at once, since libFuzzer uses relative names.
class InTemporaryFolder {
 public:
  InTemporaryFolder() : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (back_ < 0 || chdir(temporary_folder()) != 0) std::abort();
  }
  ~InTemporaryFolder() {
    if (fchdir(back_) != 0) std::abort();
    ::close(back_);
  }
  InTemporaryFolder(const InTemporaryFolder&) = delete;
  InTemporaryFolder& operator=(const InTemporaryFolder&) = delete;

 private:
  int back_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tk::fuzz::MemoryFile file;
  static tk::fuzz::SilentConsoleIo io;
  if (size < 2) return 0;
  std::string_view input = tk::fuzz::as_text(data, size);
  std::string key = key_for(data[0] * 256u + data[1]);
  std::string bytes = tk::fuzz::shaped_file(data + 2, size - 2);
  file.set(bytes);
  std::vector<std::string> lines = tk::fuzz::model_lines(bytes);
  std::size_t long_line = first_long_line(lines);

  tk::Console console(io);
  std::size_t magic = 0;
  while (magic < lines.size() && !holds(lines[magic], tk::kMagicText)) ++magic;
  bool deck = false;
  bool failed = raises_long_line([&] { deck = tk::is_deck_file(console, file.name()); }, input);
  check(failed == (long_line < lines.size() && long_line <= magic),
        "the deck file test fails on another line than the first long one", input);
  if (!failed) {
    check(deck == (magic < lines.size()), "the deck file test misjudges the magic text", input);
    check(console.files.is_open(1) == deck, "the deck file is left open, or closed, wrongly",
          input);
    if (deck && magic + 1 < lines.size() && lines[magic + 1].size() <= tk::fuzz::kLongestLine) {
      check(!console.files.at_end_of_file(1) && console.files.read_line(1) == lines[magic + 1],
            "the deck file is not left after its magic line", input);
    }
  }
  console.files.close_all_quietly();

  std::size_t card = 0;
  while (card < lines.size() && !(tk::is_card_line(lines[card]) && holds(lines[card], key))) ++card;
  std::optional<std::string> found;
  failed = raises_long_line([&] { found = tk::find_card_line(console, file.name(), key); }, input);
  check(failed == (long_line < lines.size() && long_line <= card),
        "the card search fails on another line", input);
  if (!failed) {
    check(found.has_value() == (card < lines.size()), "the card search misses or invents a line",
          input);
    if (found) check(*found == lines[card], "the card search finds another line first", input);
  }
  console.files.close_all_quietly();

  std::string kept;
  int left_out = 0;
  for (const std::string& line : lines) {
    if (tk::is_card_line(line) && holds(line, key)) {
      ++left_out;
    } else {
      kept += line + "\r\n";
    }
  }
  int count = -1;
  std::string temporary;
  {
    InTemporaryFolder folder;
    failed =
        raises_long_line([&] { count = tk::rewrite_without(console, file.name(), key); }, input);
    console.files.close_all_quietly();
    temporary = read_whole(tk::kTemporaryDeckFile.data());
  }
  check(failed == (long_line < lines.size()), "the rewrite fails without a long line", input);
  if (!failed) {
    check(count == left_out, "the rewrite counts other lines than the card lines with the key",
          input);
    check(temporary == kept,
          "the temporary deck file is not the deck file less the card lines with the key", input);
  }
  return 0;
}
