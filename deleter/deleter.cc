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

// After a failed deletion the log gets back the bytes it had before the key was appended. A
// failure to do so is an error raised while another is being handled.
void put_back_deletion_log(Console& console, const std::optional<std::string>& saved,
                           int first_code) {
  try {
    put_back_file(std::string(kDeletionLog), saved);
  } catch (const Error& again) {
    console.report_unrecoverable(first_code);
    console.stop_with_message(again.code());
  }
}

// The deck file's bytes, read to check a command against them; nothing when the deck file is
// missing or no regular file (a fifo or a device holds no bytes still, and is never opened).
std::optional<std::string> deck_bytes(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return read_file_bytes(name);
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

// A name and a text written as two joined items of one line, so that a long name moves the
// text to the next line whole instead of breaking it.
void write_name_and_line(Console& console, std::string_view name, std::string_view text) {
  console.write_item(kScreen, name, Ending::kJoined);
  console.write_line(text);
}

// The copy-back overwrites the deck file with what the search wrote, so both must be as the
// search left them: another program may have edited or replaced the deck file since, and a
// second deleter in this folder rewrites the temporary deck file at its own search. Returns
// the name of the file that changed, as the messages show it, or nothing.
std::optional<std::string> changed_since_search(const DeleterState& state) {
  if (!state.searched_deck || !file_holds(state.deck_file_name, *state.searched_deck)) {
    return deck_name(state);
  }
  if (!file_holds(std::string(kTemporaryDeckFile), state.written_temporary)) {
    return std::string(kTemporaryDeckFile);
  }
  return std::nullopt;
}

// A copy-back that left the deck file neither as it was nor as the search wrote it (a command
// that copied other bytes, or a write in place cut short) is undone from the bytes the search
// read, and the user is told; where even that fails, the message names the files from which
// the user can rebuild the deck file.
void put_back_deck_file(Console& console, const DeleterState& state) {
  try {
    put_back_file(state.deck_file_name, state.searched_deck);
  } catch (const Error&) {
  }
  if (file_holds(state.deck_file_name, *state.searched_deck)) {
    write_name_and_line(console, deck_name(state),
                        " Has Been Put Back as It Was Before This Deletion.");
    return;
  }
  write_name_and_line(console, deck_name(state), " Could Not Be Put Back.");
  console.write_line("ZOLDDECK.BAK Holds the Deck as It Was at the Start of This Run,");
  console.write_line("CARDNUM.DEL Lists the Cards Removed Since,");
  console.write_line(std::string(kTemporaryDeckFile) + " Holds It as It Is After This Deletion.");
}

// After a copy-back that failed, or that said it succeeded but left the deck file without the
// bytes the search wrote: when the deck file holds them all the same, the copy was made and
// the log keeps the key. Otherwise the deck file is made what it was, and the log too.
void settle_after_failed_copy_back(Console& console, const DeleterState& state,
                                   const std::optional<std::string>& saved_log, int code) {
  if (file_holds(state.deck_file_name, state.written_temporary)) return;
  // The search's bytes are known here (the confirmation checked them); without them nothing
  // could be put back, and the deck file is never removed.
  if (state.searched_deck && !file_holds(state.deck_file_name, *state.searched_deck)) {
    put_back_deck_file(console, state);
  }
  put_back_deletion_log(console, saved_log, code);
}

// The confirmed deletion: the key goes into the log first, then the temporary deck file is
// copied over the deck file, and the copy is believed only when the deck file then holds what
// the search wrote. When the log cannot take the key, the copy-back never runs and the log is
// put back; when the copy-back fails, deck file and log are settled as above.
void delete_card(Console& console, DeleterState& state) {
  if (std::optional<std::string> changed = changed_since_search(state)) {
    console.empty_line();
    write_name_and_line(console, *changed, " Has Changed Since the Search; Nothing Was Deleted.");
    return;
  }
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
    settle_after_failed_copy_back(console, state, saved, e.code());
    throw;
  }
  if (!outcome.succeeded() || !file_holds(state.deck_file_name, state.written_temporary)) {
    int code = outcome.succeeded() ? kDeviceIoError : command_failure_code(outcome);
    settle_after_failed_copy_back(console, state, saved, code);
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
  // The interpreter is believed only when the backup then holds the bytes read here.
  std::optional<std::string> deck = deck_bytes(state.deck_file_name);
  CommandOutcome outcome = run_command(console, backup_command(state.deck_file_name));
  if (!outcome.succeeded()) stop_on_failed_command(console, command_failure_code(outcome));
  if (!deck || !file_holds(std::string(kBackupFile), *deck)) {
    stop_on_failed_command(console, kDeviceIoError);
  }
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
    // What the search reads and writes, to check both against before the copy-back.
    state.searched_deck = deck_bytes(state.deck_file_name);
    int count =
        rewrite_without(console, state.deck_file_name, state.card_entry, &state.written_temporary);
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

}  // namespace

bool file_holds(const std::string& name, std::string_view bytes) {
  // Not blocking, so that a fifo in the name's place cannot hold the program at the open.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // Only a regular file is compared: a fifo or a device has no bytes to hold still.
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Read to its end, so that a file longer than `bytes` is told apart.
  char buffer[4096];
  std::size_t done = 0;
  while (same) {
    ssize_t got = read_up_to(fd, buffer, sizeof buffer);
    if (got <= 0) {
      same = got == 0 && done == bytes.size();
      break;
    }
    std::size_t size = static_cast<std::size_t>(got);
    same = size <= bytes.size() - done && std::memcmp(buffer, bytes.data() + done, size) == 0;
    done += size;
  }
  ::close(fd);
  return same;
}

void put_back_file(const std::string& name, const std::optional<std::string>& bytes) {
  if (!bytes) {
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) throw_system_error(errno, name);
    return;
  }
  // Never emptied first: the old bytes are written over the start and the file is then cut to
  // their length. A file that only grew since (an appended key) thus holds its old bytes at
  // every moment, and a kill on the way leaves it as it was before or after the put-back.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw_system_error(errno, name);
  auto fail = [&](int failure) {
    ::close(fd);
    throw_system_error(failure, name);
  };
  std::size_t done = 0;
  while (done < bytes->size()) {
    ssize_t put = ::write(fd, bytes->data() + done, bytes->size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail(put < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(put);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) fail(errno);
  // A device or a pipe has no length to cut.
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, static_cast<off_t>(bytes->size())) != 0) fail(errno);
  if (::close(fd) != 0 && errno != EINTR) throw_system_error(errno, name);
}

}  // namespace tk::deleter
