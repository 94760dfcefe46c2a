#ifndef TK_DELETER_DELETER_H_
#define TK_DELETER_DELETER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/error.h"

namespace tk::deleter {

/// The backup of the deck file, made by the command interpreter at every accepted deck file.
inline constexpr std::string_view kBackupFile = "zolddeck.bak";

/// The deletion log: a header and one search key per confirmed deletion.
inline constexpr std::string_view kDeletionLog = "cardnum.del";

/// The deleter's dialogue state for one run.
struct DeleterState {
  /// The deck file name as typed: used to open and copy the file, shown upper-cased.
  std::string deck_file_name;
  /// The card reference as typed, then trimmed and upper-cased, then its search key.
  std::string card_entry;
  /// How many card lines held the search key in the latest search.
  std::int16_t match_count = 0;
  /// True while the deck file is being opened for reading, where "File not found" is expected.
  bool opening_deck_file = false;
  /// The deck file's bytes when the latest search began; nothing when they could not be read.
  std::optional<std::string> searched_deck;
  /// The bytes the latest search wrote to the temporary deck file.
  std::string written_temporary;
};

/// The deleter's dialogue steps; each is run by run_step and names the step that follows.
enum class Step {
  kOpeningScreen,
  kNamePrompt,
  kEmptyName,
  kDeckFileCheck,
  kNotExist,
  kNotADeckFile,
  kBackup,
  kDeletionLog,
  kDeletionLoop,
  kEnd,
};

/// Runs the deleter from its opening screen; every way out throws tk::Stop.
void run(Console& console);

/// Runs one step of the dialogue and returns the next; numbered errors go to the caller.
Step run_step(Console& console, DeleterState& state, Step step);

/// The error trap: a missing deck file leads to the not-exist dialogue, any other error is
/// reported and stops the deleter.
Step trap(Console& console, DeleterState& state, const Error& error);

/// Clears the screen and writes the opening banner.
void opening_screen(Console& console);

/// Clears the screen, writes the closing lines and ends the program; throws tk::Stop.
[[noreturn]] void closing_screen(Console& console);

/// The command text that copies the deck file to the backup.
std::string backup_command(const std::string& deck_file_name);

/// The command text that copies the temporary deck file over the deck file.
std::string copy_back_command(const std::string& deck_file_name);

/// Refuses a deck file name that no command text can carry (64) and a deck file that is one of
/// the deleter's own files (55), before any of them is written.
void check_deck_file_name(const std::string& deck_file_name);

/// Copies the deck file to the backup; a failed copy, or a backup that does not hold the deck
/// file's bytes afterwards (57), is reported and stops the deleter.
void make_backup(Console& console, const DeleterState& state);

/// Starts the deletion log anew with its two header lines.
void start_deletion_log(Console& console, const DeleterState& state);

/// Appends the search key to the deletion log as one line.
void append_deletion_log(Console& console, std::string_view key);

/// The card prompt and its deletions, until the user quits; returns when the program is to end.
void deletion_loop(Console& console, DeleterState& state);

/// The bytes of `name`, or nothing when it does not exist; raises the error of a failed read.
std::optional<std::string> read_file_bytes(const std::string& name);

/// True when the regular file `name` holds exactly `bytes`; false when it cannot be read. Reads
/// a buffer at a time.
bool file_holds(const std::string& name, std::string_view bytes);

/// Puts `name` back to `bytes` (length and content), or removes it when `bytes` is empty of a
/// value; raises the error of a failed write. The file is written over and then cut to length,
/// never emptied first.
void put_back_file(const std::string& name, const std::optional<std::string>& bytes);

}  // namespace tk::deleter

#endif  // TK_DELETER_DELETER_H_
