#ifndef TK_CHECKER_CROSS_CHECK_H_
#define TK_CHECKER_CROSS_CHECK_H_

// What the deleter's log (cardnum.del) and backup (zolddeck.bak) beside a deck file tell about
// cards that left it, or should have, without the deleter finishing its work.

#include "checker/deck_check.h"

namespace tk::checker {

/// Adds to `report` the notes of the log and the backup in the current folder and in the deck
/// file's folder: a card the log lists that is still in the deck, and a card of the backup
/// that is gone from the deck although the log does not list it. Files that are missing or
/// cannot be read add nothing.
void cross_check(DeckReport& report);

}  // namespace tk::checker

#endif  // TK_CHECKER_CROSS_CHECK_H_
