// The deleter's dialogue: the deck file name and its check, the backup and the deletion log, and
// the deletion loop, which has the command interpreter copy a deck file without the card over it.

#include "deleter/deleter.h"

#include <limits>

#include "common/console/text_file.h"
#include "common/deck/card_reference.h"
#include "common/deck/deck_file.h"
#include "common/deck/file_bytes.h"
#include "common/platform/child_process.h"
#include "common/platform/files.h"
#include "common/process.h"
#include "common/program.h"

namespace tk::deleter {

namespace {

constexpr int kLogChannel = 3;

constexpr std::string_view kOpeningLines[] = {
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

void opening_screen(Console& console) {
  console.clear_screen();
  write_lines(console, kOpeningLines);
}

Step closing_screen(Console& console) {
  console.clear_screen();
  write_lines(console, kClosingLines);
  console.end_program();
  return Step::kFinished;
}

std::string deck_name(const DeleterState& state) {
  return upper_case(state.deck_file_name);
}

// Refuses a deck file name that no command text can carry (64), a deck file that is one of the
// deleter's own files (55) and a name too long for the command texts (5), before any of them
// is written or any command runs.
void check_deck_file_name(const std::string& deck_file_name) {
  platform::quoted_for_interpreter(deck_file_name);
  std::optional<platform::FileStatus> deck = platform::find_status(deck_file_name);
  if (deck) {
    // The backup would copy such a file onto itself, and the log or the temporary deck file
    // would empty it; whatever name it is typed as, it is the same file.
    for (std::string_view own : {kBackupFile, kDeletionLog, kTemporaryDeckFile}) {
      std::optional<platform::FileStatus> other = platform::find_status(std::string(own));
      if (other && other->identity == deck->identity) throw Error(kFileAlreadyOpen);
    }
  }
  check_copyable_name(deck_file_name);
}

// The deck file's bytes, read to check a command against them; nothing when the deck file is
// missing or no regular file (a fifo or a device holds no bytes still, and is never opened).
std::optional<std::string> deck_bytes(const std::string& name) {
  std::optional<platform::FileStatus> status = platform::find_status(name);
  if (!status || status->kind != platform::FileKind::kRegular) return std::nullopt;
  return read_file_bytes(name);
}

// A failed command has already told the user what went wrong, so the report follows it on the
// screen as it stands, and the deleter stops as its trap does. An interpreter that says it
// copied is believed only when the backup then holds the bytes read before the copy (57).
void make_backup(Console& console, const DeleterState& state) {
  std::optional<std::string> deck = deck_bytes(state.deck_file_name);
  CommandOutcome outcome = run_command(console, backup_command(state.deck_file_name));
  if (!outcome.succeeded()) stop_with_report(console, Error(command_failure_code(outcome)));
  if (!deck || !file_holds(std::string(kBackupFile), *deck)) {
    stop_with_report(console, Error(kDeviceIoError));
  }
}

void start_deletion_log(Console& console, const DeleterState& state) {
  console.files.open_own(std::string(kDeletionLog), FileMode::kOutput, kLogChannel);
  console.write_item(kLogChannel, kDeletionLogHeader, Ending::kJoined);
  console.write_item(kLogChannel, state.deck_file_name, Ending::kLineEnd);
  console.write_item(kLogChannel, std::string_view{}, Ending::kLineEnd);
  console.files.close(kLogChannel);
}

void append_deletion_log(Console& console, std::string_view key) {
  console.files.open_own(std::string(kDeletionLog), FileMode::kAppend, kLogChannel);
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

// After a failed deletion the log gets back the bytes it had before the key was appended. A
// failure to do so is an error raised while another is being handled.
void put_back_deletion_log(Console& console, const std::optional<std::string>& saved,
                           int first_code) {
  try {
    put_back_file(std::string(kDeletionLog), saved);
  } catch (const Error& again) {
    console.report_unrecoverable(Error(first_code));
    console.stop_with_message(again);
  }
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
    stop_with_report(console, Error(code));
  }
  console.clear_screen();
  console.write_line("Deletion Complete");
  console.empty_line();
}

void card_prompt(Console& console, DeleterState& state) {
  console.empty_line();
  console.write_line("Enter a Position Number Between 201 and 362 or");
  console.write_line("a Card Number between 1 and 162 in the Form  A#H.");
  console.empty_line();
  state.card_entry = upper_case(trim_blanks(
      console.ask_text("Enter the Number for the Card You Wish to Delete or Q to Quit: ", false)));
}

// The quit question after an empty card entry: true when the user goes on.
bool goes_on_after_empty_entry(Console& console) {
  console.empty_line();
  std::string answer =
      console.ask_text("Your Did Not Enter a Card Number!. Do You Want to Quit (Y or N): ", false);
  if (!answer_is(answer, "N")) return false;
  console.empty_line();
  return true;
}

// The two range errors stand one line lower than the other two.
void show_entry_error(Console& console, EntryError error, const std::string& entry) {
  console.clear_screen();
  if (error == EntryError::kPositionRange || error == EntryError::kCardNumberRange) {
    console.empty_line();
  }
  console.write_item(kScreen, "You Entered: ", Ending::kJoined);
  console.write_line(entry);
  console.empty_line();
  console.write_line(entry_error_message(error));
  console.empty_line();
}

// Leaves the card lines that hold the search key out of the temporary deck file, and keeps what
// it read and wrote to check both against before the copy-back; false when the deck file has
// gone.
bool search(Console& console, DeleterState& state) {
  int count = 0;
  if (!ran_with_file_found([&] {
        state.searched_deck = deck_bytes(state.deck_file_name);
        count = rewrite_without(console, state.deck_file_name, state.card_entry,
                                &state.written_temporary);
      })) {
    return false;
  }
  if (count > std::numeric_limits<std::int16_t>::max()) throw Error(kOverflow);
  state.match_count = static_cast<std::int16_t>(count);
  return true;
}

// The search's result and, for a card found, the confirmation: true when the card is to go.
bool confirmed(Console& console, const DeleterState& state) {
  console.empty_line();
  if (state.match_count == 0) {
    console.write_item(kScreen, state.card_entry, Ending::kZoned);
    console.write_item(kScreen, "  NOT in Deckfile ", Ending::kZoned);
    console.write_item(kScreen, deck_name(state), Ending::kLineEnd);
    return false;
  }
  console.write_item(kScreen, state.card_entry, Ending::kZoned);
  console.write_item(kScreen, " Found in ", Ending::kJoined);
  console.write_item(kScreen, deck_name(state), Ending::kLineEnd);
  console.empty_line();
  std::string answer = console.ask_text("Confirm Deletion of the Card (Y or N): ", false);
  // Only "N" is followed by an empty line; any other answer but "Y" leaves the card as well.
  if (answer_is(answer, "N")) console.empty_line();
  return answer_is(answer, "Y");
}

// One pass of the deletion loop, from the card prompt: nothing while the loop goes on, else the
// step that follows it.
std::optional<Step> deletion_pass(Console& console, DeleterState& state) {
  card_prompt(console, state);
  if (state.card_entry.empty()) {
    if (goes_on_after_empty_entry(console)) return std::nullopt;
    return Step::kEnd;
  }
  if (state.card_entry == "Q") return Step::kEnd;
  CardReference reference = normalise_card_reference(state.card_entry);
  if (reference.error != EntryError::kNone) {
    show_entry_error(console, reference.error, state.card_entry);
    return std::nullopt;
  }
  state.card_entry = reference.key;
  if (!search(console, state)) return Step::kNotExist;
  if (confirmed(console, state)) delete_card(console, state);
  return std::nullopt;
}

// The card prompt and its deletions, until the user quits or the deck file has gone.
Step deletion_loop(Console& console, DeleterState& state) {
  for (;;) {
    if (std::optional<Step> next = deletion_pass(console, state)) return *next;
  }
}

Step name_prompt(Console& console, DeleterState& state) {
  // Every pass through the name prompt starts afresh, with no file of the program open.
  console.files.close_all_quietly();
  state = DeleterState{};
  state.deck_file_name = console.ask_text("Please Enter Your Deck File Name: ", false);
  console.empty_line();
  return state.deck_file_name.empty() ? Step::kEmptyName : Step::kDeckFileCheck;
}

Step empty_name(Console& console) {
  console.clear_screen();
  console.empty_line();
  std::string answer = console.ask_text(
      "You Did Not Enter a File Name. Do You Want To Quit the Program (Y or N): ", false);
  if (!answer_is(answer, "N")) return Step::kEnd;
  console.empty_line();
  return Step::kNamePrompt;
}

Step deck_file_check(Console& console, DeleterState& state) {
  bool accepted = false;
  if (!ran_with_file_found([&] { accepted = is_deck_file(console, state.deck_file_name); })) {
    return Step::kNotExist;
  }
  return accepted ? Step::kBackup : Step::kNotADeckFile;
}

Step not_exist(Console& console, const DeleterState& state) {
  console.clear_screen();
  console.empty_line();
  console.write_line("The File " + deck_name(state) + " Does Not Exist.");
  console.empty_line();
  std::string answer = console.ask_text("Do You Want to Quit (Y or N): ", false);
  console.empty_line();
  return answer_is(answer, "N") ? Step::kNamePrompt : Step::kEnd;
}

Step not_a_deck_file(Console& console, const DeleterState& state) {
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

Step backup(Console& console, const DeleterState& state) {
  check_deck_file_name(state.deck_file_name);
  make_backup(console, state);
  console.clear_screen();
  console.empty_line();
  // Three joined items, each placed by the fit rule on its own, like the not-a-deck line.
  console.write_item(kScreen, "A Copy of ", Ending::kJoined);
  console.write_item(kScreen, deck_name(state), Ending::kJoined);
  console.write_line(" Called ZOLDDECK.BAK Has Been Made.");
  // Every search in a file without card lines (a reply quoted them, say) finds nothing.
  if (!holds_card_line(console, state.deck_file_name)) console.write_line(kNoCardLinesMessage);
  console.empty_line();
  return Step::kDeletionLog;
}

Step deletion_log(Console& console, const DeleterState& state) {
  start_deletion_log(console, state);
  console.empty_line();
  console.write_line("A List of Deleted Cards Will Be Saved in the File, CARDNUM.DEL");
  console.empty_line();
  console.empty_line();
  return Step::kDeletionLoop;
}

}  // namespace

Step run_step(Console& console, DeleterState& state, Step step) {
  switch (step) {
    case Step::kOpeningScreen:
      opening_screen(console);
      return Step::kNamePrompt;
    case Step::kNamePrompt:
      return name_prompt(console, state);
    case Step::kEmptyName:
      return empty_name(console);
    case Step::kDeckFileCheck:
      return deck_file_check(console, state);
    case Step::kNotExist:
      return not_exist(console, state);
    case Step::kNotADeckFile:
      return not_a_deck_file(console, state);
    case Step::kBackup:
      return backup(console, state);
    case Step::kDeletionLog:
      return deletion_log(console, state);
    case Step::kDeletionLoop:
      return deletion_loop(console, state);
    case Step::kEnd:
      return closing_screen(console);
    case Step::kFinished:
      break;
  }
  return Step::kFinished;
}

Step trap(Console& console, DeleterState&, const Error& error) {
  stop_with_report(console, error);
}

void run(Console& console) {
  run_steps(console, Step::kOpeningScreen, run_step, trap);
}

}  // namespace tk::deleter
