#include "deleter/deleter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "common/card_reference.h"
#include "common/deck_file.h"
#include "common/process.h"
#include "common/text_file.h"

namespace tk::deleter {

namespace {

constexpr int kLogChannel = 3;

constexpr std::string_view kOpeningBanner[] = {
    "",
    "",
    "",
    "                        Welcome to the TALVEK PBEM SYSTEM",
    " ",
    "                   TKDKDEL.EXE Is for Deleting Cards From Dodizuzas",
    "                             Generated with TKDKGEN.EXE. ",
    "",
    "",
    "                                  Version 1.1",
    "                                November 26, 1992",
    "",
    "",
};

constexpr std::string_view kClosingLines[] = {
    " ",
    "             Copyright (c) 2026 The Talvek PBEM suite developers",
    "                 Distributed under the MIT License; see the LICENSE file.",
    " ",
    "             ",
    "                        ",
};

std::string deck_name(const DeleterState& state) {
  return upper_case(state.deck_file_name);
}

// A failed command has already told the user what went wrong; the report follows it on the
// screen as it stands, and the deleter stops like its trap.
[[noreturn]] void stop_on_failed_command(Console& console, int code) {
  console.report_unrecoverable(code);
  console.stop_after_report();
}

// The deletion log must never list a card that is still in the deck: after a failure it gets
// back the bytes it had before the key was appended. A failure to do so is an error raised
// while another is being handled.
void put_back_deletion_log(Console& console, const std::optional<std::string>& saved,
                           int first_code) {
  try {
    put_back_file(std::string(kDeletionLog), saved);
  } catch (const Error& again) {
    console.report_unrecoverable(first_code);
    console.stop_with_message(again.code());
  }
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "copy" and the names are split at blanks, so a name that holds one is quoted.
std::string quoted_name(const std::string& name) {
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

void show_entry_error(Console& console, EntryError error, const std::string& entry) {
  console.clear_screen();
  if (error == EntryError::kPositionRange || error == EntryError::kCardNumberRange) {
    console.empty_line();
  }
  console.write_item(kScreen, "You Entered: ", Ending::kJoined);
  console.write_line(entry);
  console.empty_line();
  switch (error) {
    case EntryError::kBadInput:
      console.write_line("Error, Incorrect Card Number Input.");
      break;
    case EntryError::kPositionRange:
      console.write_line("Position Number Must be Between 201 and 362.");
      break;
    case EntryError::kCardForm:
      console.write_line("AH Card Numbers Must Begin With an A and End with a H.");
      break;
    case EntryError::kCardNumberRange:
      console.write_line("AH Card Numbers Must Be Between 1 and 162.");
      break;
    case EntryError::kNone:
      break;
  }
  console.empty_line();
}

// A copy-back that failed may still have put the new deck file in place: the interpreter can
// die or fail after its rename, while it flushes the folder. The log keeps the key exactly when
// the deck file now holds the temporary deck file's bytes; the temporary deck file always lacks
// at least one card line of the deck file as it was, so equal bytes mean the copy was made. A
// deck file that cannot be read at this point counts as unchanged and the log is put back, the
// safe side: a log that misses a card is less wrong than one that lists a card still in play.
void settle_log_after_failed_copy_back(Console& console, const DeleterState& state,
                                       const std::optional<std::string>& saved, int code) {
  if (same_bytes(state.deck_file_name, std::string(kTemporaryDeckFile))) return;
  put_back_deletion_log(console, saved, code);
}

// The confirmed deletion: the key goes into the log first, then the temporary deck file is
// copied over the deck file. When the log cannot take the key, the copy-back never runs and the
// log is put back; when the copy-back fails, the log follows what the deck file now holds.
void delete_card(Console& console, DeleterState& state) {
  std::optional<std::string> saved = read_file_bytes(std::string(kDeletionLog));
  try {
    append_deletion_log(console, state.card_entry);
  } catch (const Error& e) {
    put_back_deletion_log(console, saved, e.code());
    throw;
  }
  console.clear_screen();
  CommandOutcome outcome;
  try {
    outcome = run_command(console, copy_back_command(state.deck_file_name));
  } catch (const Error& e) {
    // A failed start leaves the deck file as it was; a failed wait may come after the copy.
    settle_log_after_failed_copy_back(console, state, saved, e.code());
    throw;
  }
  if (!outcome.succeeded()) {
    int code = command_failure_code(outcome);
    settle_log_after_failed_copy_back(console, state, saved, code);
    stop_on_failed_command(console, code);
  }
  console.clear_screen();
  console.write_line("Deletion Complete");
  console.empty_line();
}

}  // namespace

void run(Console& console) {
  DeleterState state;
  Step step = Step::kOpeningScreen;
  while (true) {
    try {
      step = run_step(console, state, step);
    } catch (const Error& e) {
      try {
        step = trap(console, state, e);
      } catch (const Error& again) {
        console.stop_with_message(again.code());
      }
    }
  }
}

Step run_step(Console& console, DeleterState& state, Step step) {
  switch (step) {
    case Step::kOpeningScreen:
      opening_screen(console);
      return Step::kNamePrompt;

    case Step::kNamePrompt:
      // Every pass through the name prompt starts afresh, with no file of the program open.
      console.files.close_all_quietly();
      state = DeleterState{};
      state.deck_file_name = console.ask_text("Please Enter Your Deck File Name: ", false);
      console.empty_line();
      return state.deck_file_name.empty() ? Step::kEmptyName : Step::kDeckFileCheck;

    case Step::kEmptyName: {
      console.clear_screen();
      console.empty_line();
      std::string answer = console.ask_text(
          "You Did Not Enter a File Name. Do You Want To Quit the Program (Y or N): ", false);
      if (!answer_is(answer, "N")) return Step::kEnd;
      console.empty_line();
      return Step::kNamePrompt;
    }

    case Step::kDeckFileCheck: {
      state.opening_deck_file = true;
      bool deck = is_deck_file(console, state.deck_file_name);
      state.opening_deck_file = false;
      return deck ? Step::kBackup : Step::kNotADeckFile;
    }

    case Step::kNotExist: {
      console.clear_screen();
      console.empty_line();
      console.write_line("The File " + deck_name(state) + " Does Not Exist.");
      console.empty_line();
      std::string answer = console.ask_text("Do You Want to Quit (Y or N): ", false);
      console.empty_line();
      return answer_is(answer, "N") ? Step::kNamePrompt : Step::kEnd;
    }

    case Step::kNotADeckFile: {
      console.clear_screen();
      console.empty_line();
      // Two items: a long name that does not fit ahead of the text moves it to the next line
      // whole instead of being broken in the middle of a word.
      console.write_item(kScreen, deck_name(state), Ending::kJoined);
      console.write_item(kScreen, " Is Not a DeckFile for Talvek!", Ending::kLineEnd);
      console.empty_line();
      std::string answer =
          console.ask_text("Do You Wish to Enter Another File Name? (Y or N): ", false);
      if (!answer_is(answer, "Y")) return Step::kEnd;
      console.empty_line();
      return Step::kNamePrompt;
    }

    case Step::kBackup:
      check_deck_file_name(state.deck_file_name);
      make_backup(console, state);
      console.clear_screen();
      console.empty_line();
      // Three joined items, each placed by the fit rule on its own, like the not-a-deck line.
      console.write_item(kScreen, "A Copy of ", Ending::kJoined);
      console.write_item(kScreen, deck_name(state), Ending::kJoined);
      console.write_line(" Called ZOLDDECK.BAK Has Been Made.");
      // Every search in a file without card lines (a reply quoted them, say) finds nothing.
      if (!holds_card_line(console, state.deck_file_name)) {
        console.write_line(kNoCardLinesMessage);
      }
      console.empty_line();
      return Step::kDeletionLog;

    case Step::kDeletionLog:
      start_deletion_log(console, state);
      console.empty_line();
      console.write_line("A List of Deleted Cards Will Be Saved in the File, CARDNUM.DEL");
      console.empty_line();
      console.empty_line();
      return Step::kDeletionLoop;

    case Step::kDeletionLoop:
      deletion_loop(console, state);
      return Step::kEnd;

    case Step::kEnd:
      closing_screen(console);
  }
  return Step::kEnd;
}

Step trap(Console& console, DeleterState& state, const Error& error) {
  bool deck_file_missing = state.opening_deck_file && error.code() == kFileNotFound;
  state.opening_deck_file = false;
  if (deck_file_missing) return Step::kNotExist;
  console.report_unrecoverable(error.code());
  console.stop_after_report();
}

void opening_screen(Console& console) {
  console.clear_screen();
  for (std::string_view line : kOpeningBanner) console.write_line(line);
}

void closing_screen(Console& console) {
  console.clear_screen();
  for (std::string_view line : kClosingLines) console.write_line(line);
  console.end_program();
}

std::string backup_command(const std::string& deck_file_name) {
  return "copy " + quoted_name(deck_file_name) + " " + std::string(kBackupFile);
}

std::string copy_back_command(const std::string& deck_file_name) {
  return "copy " + std::string(kTemporaryDeckFile) + " " + quoted_name(deck_file_name);
}

void check_deck_file_name(const std::string& deck_file_name) {
  // A double quote would end the quoted name early; the interpreter could not tell the name.
  if (deck_file_name.find('"') != std::string::npos) throw Error(kBadFileName);
  struct stat deck;
  if (::stat(deck_file_name.c_str(), &deck) != 0) return;
  // The backup would copy such a file onto itself, and the log or the temporary deck file
  // would empty it; whatever name it is typed as, it is the same file.
  for (std::string_view own : {kBackupFile, kDeletionLog, kTemporaryDeckFile}) {
    struct stat other;
    if (::stat(std::string(own).c_str(), &other) == 0 && same_file(deck, other)) {
      throw Error(kFileAlreadyOpen);
    }
  }
}

void make_backup(Console& console, const DeleterState& state) {
  CommandOutcome outcome = run_command(console, backup_command(state.deck_file_name));
  if (!outcome.succeeded()) stop_on_failed_command(console, command_failure_code(outcome));
}

void start_deletion_log(Console& console, const DeleterState& state) {
  console.files.open(std::string(kDeletionLog), FileMode::kOutput, kLogChannel);
  console.write_item(kLogChannel, "Cards Removed from ", Ending::kJoined);
  console.write_item(kLogChannel, state.deck_file_name, Ending::kLineEnd);
  console.write_item(kLogChannel, std::string_view{}, Ending::kLineEnd);
  console.files.close(kLogChannel);
}

void append_deletion_log(Console& console, std::string_view key) {
  console.files.open(std::string(kDeletionLog), FileMode::kAppend, kLogChannel);
  try {
    console.write_item(kLogChannel, key, Ending::kLineEnd);
    console.files.close(kLogChannel);
  } catch (const Error&) {
    // The log is put back by the caller; nothing of the key may reach it later.
    try {
      console.files.close(kLogChannel);
    } catch (const Error&) {
    }
    throw;
  }
}

void deletion_loop(Console& console, DeleterState& state) {
  while (true) {
    console.empty_line();
    console.write_line("Enter a Position Number Between 201 and 362 or");
    console.write_line("a Card Number between 1 and 162 in the Form  A#H.");
    console.empty_line();
    state.card_entry = upper_case(trim_blanks(console.ask_text(
        "Enter the Number for the Card You Wish to Delete or Q to Quit: ", false)));

    if (state.card_entry.empty()) {
      console.empty_line();
      std::string answer = console.ask_text(
          "Your Did Not Enter a Card Number!. Do You Want to Quit (Y or N): ", false);
      if (!answer_is(answer, "N")) return;
      console.empty_line();
      continue;
    }
    if (state.card_entry == "Q") return;

    CardReference reference = normalise_card_reference(state.card_entry);
    if (reference.error != EntryError::kNone) {
      show_entry_error(console, reference.error, state.card_entry);
      continue;
    }
    state.card_entry = reference.key;

    state.opening_deck_file = true;
    int count = rewrite_without(console, state.deck_file_name, state.card_entry);
    state.opening_deck_file = false;
    if (count > std::numeric_limits<std::int16_t>::max()) throw Error(kOverflow);
    state.match_count = static_cast<std::int16_t>(count);

    console.empty_line();
    if (state.match_count == 0) {
      console.write_item(kScreen, state.card_entry, Ending::kZoned);
      console.write_item(kScreen, "  NOT in Deckfile ", Ending::kZoned);
      console.write_item(kScreen, deck_name(state), Ending::kLineEnd);
      continue;
    }
    console.write_item(kScreen, state.card_entry, Ending::kZoned);
    console.write_item(kScreen, " Found in ", Ending::kJoined);
    console.write_item(kScreen, deck_name(state), Ending::kLineEnd);
    console.empty_line();
    std::string answer = console.ask_text("Confirm Deletion of the Card (Y or N): ", false);
    if (answer_is(answer, "N")) {
      console.empty_line();
      continue;
    }
    if (!answer_is(answer, "Y")) continue;
    delete_card(console, state);
  }
}

std::optional<std::string> read_file_bytes(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw_system_error(errno, name);
  }
  std::string bytes;
  char buffer[4096];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int failure = errno;
      ::close(fd);
      throw_system_error(failure, name);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

namespace {

// Reads up to `size` bytes, fewer only at the end of the file; -1 on a failed read.
ssize_t read_up_to(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool same_open_bytes(int a, int b) {
  struct stat a_stat;
  struct stat b_stat;
  if (::fstat(a, &a_stat) != 0 || ::fstat(b, &b_stat) != 0) return false;
  // Only regular files are compared: a fifo or a device has no bytes to hold still.
  if (!S_ISREG(a_stat.st_mode) || !S_ISREG(b_stat.st_mode)) return false;
  if (a_stat.st_size != b_stat.st_size) return false;
  char a_buffer[4096];
  char b_buffer[4096];
  while (true) {
    ssize_t a_got = read_up_to(a, a_buffer, sizeof a_buffer);
    ssize_t b_got = read_up_to(b, b_buffer, sizeof b_buffer);
    if (a_got < 0 || b_got < 0 || a_got != b_got) return false;
    if (a_got == 0) return true;
    if (std::memcmp(a_buffer, b_buffer, static_cast<std::size_t>(a_got)) != 0) return false;
  }
}

}  // namespace

bool same_bytes(const std::string& a, const std::string& b) {
  // Not blocking, so that a fifo in a name's place cannot hold the program at the open.
  int a_fd = ::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (a_fd < 0) return false;
  int b_fd = ::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (b_fd < 0) {
    ::close(a_fd);
    return false;
  }
  bool same = same_open_bytes(a_fd, b_fd);
  ::close(a_fd);
  ::close(b_fd);
  return same;
}

void put_back_file(const std::string& name, const std::optional<std::string>& bytes) {
  if (!bytes) {
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) throw_system_error(errno, name);
    return;
  }
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw_system_error(errno, name);
  std::size_t done = 0;
  while (done < bytes->size()) {
    ssize_t put = ::write(fd, bytes->data() + done, bytes->size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      int failure = put < 0 ? errno : ENOSPC;
      ::close(fd);
      throw_system_error(failure, name);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0 && errno != EINTR) throw_system_error(errno, name);
}

}  // namespace tk::deleter
