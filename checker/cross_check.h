#ifndef TK_CHECKER_CROSS_CHECK_H_
#define TK_CHECKER_CROSS_CHECK_H_

// What the deleter's log (cardnum.del) and backup (zolddeck.bak) beside a deck file tell about
// cards that left it, or should have, without the deleter finishing its work.

#include "checker/deck_check.h"

namespace tk::checker {

/// Adds to `report` the notes that the deleter's log and backup give.
/// They are looked for in the deck file's folder, where the log names the deck file without its
/// folder, and in the current folder, where it names it as given: a card a log lists that is
/// still in the deck, and a card of a backup that is gone from the deck although no log lists
/// it. Files that are missing, cannot be read or name another deck file add nothing.
void cross_check(DeckReport& report);

}  // namespace tk::checker

#endif  // TK_CHECKER_CROSS_CHECK_H_
