// The card deleter: removes played cards from a deck file, with a backup of the deck file and a
// log of the cards removed.

#ifndef TK_DELETER_DELETER_H_
#define TK_DELETER_DELETER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/deck/deletion_log.h"
#include "common/error.h"

namespace tk::deleter {

/// The deleter's dialogue state for one run.
struct DeleterState {
  /// The deck file name as typed: used to open and copy the file, shown upper-cased.
  std::string deck_file_name;
  /// The card reference as typed, then trimmed and upper-cased, then its search key.
  std::string card_entry;
  /// How many card lines held the search key in the latest search.
  std::int16_t match_count = 0;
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
  kFinished,
};

/// Runs one step of the dialogue and returns the next; numbered errors go to the caller.
Step run_step(Console& console, DeleterState& state, Step step);

/// The error trap: reports `error`, raised by a step, and stops the deleter (the steps that
/// open the deck file answer a missing one themselves, with the not-exist dialogue).
Step trap(Console& console, DeleterState& state, const Error& error);

/// Runs the deleter from its opening screen; returns at the normal end.
/// Every other way out throws tk::Stop.
void run(Console& console);

}  // namespace tk::deleter

#endif  // TK_DELETER_DELETER_H_
