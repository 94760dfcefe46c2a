#ifndef TK_COMMON_DECK_DECK_FILE_H_
#define TK_COMMON_DECK_DECK_FILE_H_

// The deck file that the generator writes and the viewer and the deleter read: its fixed texts,
// its lines, the magic text that tells one, and the finding and leaving out of card lines.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/console.h"

namespace tk {

/// The number of cards in the deck.
inline constexpr int kCardCount = 162;

/// The text whose presence on a line makes a file a deck file.
inline constexpr std::string_view kMagicText = "CoTkDeCk";

/// The deck file's column header (line 2).
inline constexpr std::string_view kDeckHeader =
    "PN  Type                           RN     1 2b  3 4c 5o  6 7w  8  9  0r     #";

/// The channel on which the deck file is read, and written by the generator.
inline constexpr int kDeckChannel = 1;

/// The name of the deleter's temporary deck file.
inline constexpr std::string_view kTemporaryDeckFile = "#Ztktemp.xxx";

/// The text before the deck file name on its line, up to the zone where the name begins.
inline constexpr std::string_view kFileNameLabel = "File Name = ";

/// The text before the seed number on its line, up to the zone where the number begins.
inline constexpr std::string_view kNumberLabel = "Number = ";

/// The text after the Number line's zone in the deck file of a sealed game, before the game's
/// id in hex: such a deck is no generator's deck, and only tkdkseal can tell what it holds.
inline constexpr std::string_view kSealedNumberText = "sealed ";
/// The line that the viewer and the deleter show once after a deck file without card lines.
/// Every lookup in such a file finds nothing; tkdkcheck names what happened to it.
inline constexpr std::string_view kNoCardLinesMessage =
    "This DeckFile Holds No Card Line That Can Be Read; tkdkcheck Tells Why.";

/// The deck file's lines (0-based) as the generator writes them: card c stands on
/// kFirstCardLine + c - 1, and the lines between the named ones are empty.
inline constexpr int kEmptyFirstLine = 0;
inline constexpr int kHeaderLine = 1;
inline constexpr int kRuleLine = 2;
inline constexpr int kFirstCardLine = 3;
inline constexpr int kEmptyAfterCardsLine = kFirstCardLine + kCardCount;
inline constexpr int kMagicLine = kEmptyAfterCardsLine + 1;
inline constexpr int kEmptyAfterMagicLine = kMagicLine + 1;
inline constexpr int kFileNameLine = kEmptyAfterMagicLine + 1;
inline constexpr int kNumberLine = kFileNameLine + 1;

/// The number of lines of a deck file as the generator writes it.
inline constexpr int kDeckFileLines = kNumberLine + 1;

/// Line `index` (0..169) of the deck file for `name` and `seed`, as write_deck_file writes it.
/// Without its line end; `positions[c - 1]` and `descriptions[c - 1]` belong to card c.
std::string deck_file_line(int index, const std::string& name, double seed,
                           const std::array<int, kCardCount>& positions,
                           const std::array<std::string_view, kCardCount>& descriptions);

/// Writes the 170-line deck file on the deck file's channel.
/// `positions[c - 1]` (201..362) and `descriptions[c - 1]` (75 characters) belong to card c. An
/// existing deck file is replaced only by a whole new one, so that a failed write leaves it as
/// it was.
void write_deck_file(Console& console, const std::string& name, double seed,
                     const std::array<int, kCardCount>& positions,
                     const std::array<std::string_view, kCardCount>& descriptions);

/// As write_deck_file on the console's files, on the deck file's channel of `files`.
void write_deck_file(TextFiles& files, const std::string& name, double seed,
                     const std::array<int, kCardCount>& positions,
                     const std::array<std::string_view, kCardCount>& descriptions);

/// Opens `name` on channel 1 and reads lines until one holds the magic text.
/// True with the file left open after that line; false (file closed) at the end, and at once for
/// a name that reaches no regular file (a device, a fifo, a folder). A missing file raises 53.
bool is_deck_file(Console& console, const std::string& name);

/// As is_deck_file, on the deck file's channel of `files`.
bool is_deck_file(TextFiles& files, const std::string& name);

/// True for a card line: at least four bytes, three ASCII digits and a blank at the start.
bool is_card_line(std::string_view line);

/// The position number that the three ASCII digits at the start of `line` give.
int card_line_position(std::string_view line);

/// Reopens `name` on channel 1 and reads it until a line is a card line: true then.
/// False at the end of the file. The file stays open on channel 1 afterwards.
bool holds_card_line(Console& console, const std::string& name);

/// Reopens `name` on channel 1 and returns the first card line that holds `key`, or nothing.
/// The file stays open on channel 1 afterwards.
std::optional<std::string> find_card_line(Console& console, const std::string& name,
                                          std::string_view key);

/// Writes `name` without the card lines that hold `key` to "#Ztktemp.xxx"; returns how many.
/// `name` is read afresh on channel 1 and the temporary deck file written on channel 2. Both are
/// closed at the end, and channel 2 is closed before a failure to open `name` is raised. When
/// `written` is given, it gets the bytes written to "#Ztktemp.xxx".
int rewrite_without(Console& console, const std::string& name, std::string_view key,
                    std::string* written = nullptr);

}  // namespace tk

#endif  // TK_COMMON_DECK_DECK_FILE_H_
