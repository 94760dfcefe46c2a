// The viewer's state record for one run, the list of its steps, and the names it shows, which
// every step file of the viewer includes.

#ifndef TK_VIEWER_STATE_H_
#define TK_VIEWER_STATE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tk::viewer {

/// What to do with a card output file that already exists.
enum class ExistingFileMode { kNone, kAppendFile, kOverwriteFile };

/// Progress of the write of a full found-cards list before the finish.
enum class FlushState { kNone, kOff, kOn };

/// The most entries the found-cards list holds.
inline constexpr std::size_t kMaxFoundCards = 10;

/// The viewer's dialogue state for one run; every field starts over at its initial value.
struct ViewerState {
  /// The deck file name as typed: used to open the file, shown upper-cased.
  std::string deck_file_name;
  /// "S", "F" or "B" once the output type dialogue is passed; "B" becomes "S" at the first lookup.
  std::string output_type;
  /// Found cards go to the screen and to the card output file.
  bool both_flag = false;
  /// The card output file name as typed (or CARDS.TK): used to open it, shown upper-cased.
  std::string output_file_name;
  /// The choice made for an existing card output file.
  ExistingFileMode existing_file_mode = ExistingFileMode::kNone;
  /// 1 at the first card prompt, 2 at the next card prompt, 0 before either.
  std::int16_t entry_stage = 0;
  /// The card reference as typed, then its search key.
  std::string card_entry;
  /// The found-cards list: deck file lines as read and not-found notes, at most ten.
  std::vector<std::string> found_cards;
  /// Progress of a full-list write before the finish.
  FlushState flush_state = FlushState::kNone;
  /// A full list has been written: later writes append and write no header.
  bool continuation_flag = false;
};

/// The viewer's dialogue steps; each is run by run_step and names the step that follows.
enum class Step {
  kOpeningScreen,
  kDeckFilePrompt,
  kValidation,
  kNotADeckFile,
  kOutputType,
  kLeaveQuestion,
  kChooseOutputFile,
  kOutputFileExists,
  kFirstCardPrompt,
  kNextCardPrompt,
  kEnd,
  kFinished,
};

/// The deck file name upper-cased, as every message shows it.
std::string deck_name(const ViewerState& state);

/// The card output file name upper-cased, as every message shows it.
std::string output_name(const ViewerState& state);

}  // namespace tk::viewer

#endif  // TK_VIEWER_STATE_H_
