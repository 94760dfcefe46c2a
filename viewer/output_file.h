#ifndef TK_VIEWER_OUTPUT_FILE_H_
#define TK_VIEWER_OUTPUT_FILE_H_

// The viewer's card output file: its name and the choice for one that exists, and the writes of
// the found-cards list into it.

#include "common/console/console.h"
#include "viewer/state.h"

namespace tk::viewer {

/// The default card output file, used for an empty answer to the name prompt.
inline constexpr std::string_view kDefaultOutputFile = "CARDS.TK";

/// Asks for the card output file name and tests whether the file exists; a missing one is new.
Step choose_output_file(Console& console, ViewerState& state);

/// The choice for an existing card output file: append, overwrite or another name.
Step output_file_exists(Console& console, ViewerState& state);

/// Writes the full list of ten before the finish and empties it for the lookup that goes on.
void write_full_list(Console& console, ViewerState& state);

/// In file mode and both mode, writes the cards found so far and shows their count.
/// As the finish does, so that a deck file that goes away during the lookups loses none of them.
void write_cards_found_so_far(Console& console, ViewerState& state);

/// The answer to a deck file that was not found where a step opened it: the cards found so far
/// written, the not-found message, and the leave question's step. As in the trap, an error
/// raised meanwhile stops the run.
Step deck_file_missing(Console& console, ViewerState& state);

/// The finish in file mode and both mode: writes the list and shows the count; returns kEnd.
Step finish_with_output_file(Console& console, ViewerState& state);

}  // namespace tk::viewer

#endif  // TK_VIEWER_OUTPUT_FILE_H_
