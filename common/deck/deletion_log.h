#ifndef TK_COMMON_DECK_DELETION_LOG_H_
#define TK_COMMON_DECK_DELETION_LOG_H_

// The files that the deleter leaves beside a deck file, which the checker reads back: the backup
// of the deck file and the log of the cards removed.

#include <string_view>

namespace tk {

/// The backup of the deck file, made by the command interpreter at every accepted deck file.
inline constexpr std::string_view kBackupFile = "zolddeck.bak";

/// The deletion log: a header and one search key per confirmed deletion.
inline constexpr std::string_view kDeletionLog = "cardnum.del";

/// The deletion log's first line up to the deck file name that completes it.
inline constexpr std::string_view kDeletionLogHeader = "Cards Removed from ";

}  // namespace tk

#endif  // TK_COMMON_DECK_DELETION_LOG_H_
