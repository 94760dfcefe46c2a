#ifndef TK_VIEWER_LOOKUP_H_
#define TK_VIEWER_LOOKUP_H_

// The viewer's card prompt steps and the found-cards list on the screen.

#include "common/console/console.h"
#include "viewer/state.h"

namespace tk::viewer {

/// The first card prompt with its quit question, the NUMBER command and the first lookup.
Step first_card_prompt(Console& console, ViewerState& state);

/// The next card prompt: a lookup, an entry error screen, or the finish on an empty answer.
Step next_card_prompt(Console& console, ViewerState& state);

/// Shows the found-cards list under its header on a cleared screen.
void show_found_cards(Console& console, const ViewerState& state);

}  // namespace tk::viewer

#endif  // TK_VIEWER_LOOKUP_H_
