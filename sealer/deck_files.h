#ifndef TK_SEALER_DECK_FILES_H_
#define TK_SEALER_DECK_FILES_H_

// What a player of a sealed game knows, as deck files the viewer and the deleter read: the
// public file with every card opened to both players, and the hand file with the cards of his
// own hand. Both are laid out as the generator's deck file, with fewer card lines, and a Number
// line that says the deck is sealed and names the game.

#include <array>
#include <string>

#include "common/deck/deck_file.h"
#include "sealer/state.h"

namespace tk::sealer {

/// The hand file's name: the public deck file's with this added.
inline constexpr std::string_view kHandSuffix = ".hand";

/// The position of each card (1..162) in a deck file, element c - 1 for card c; 0 where the
/// file holds no line of that card.
using CardPositions = std::array<int, kCardCount>;

/// The whole text of a sealed deck file named `name` (the last part of its path) for the game
/// `game`, with the card lines of `positions`, in card-number order.
std::string sealed_deck_text(const std::string& name, const GameId& game,
                             const CardPositions& positions);

/// The cards opened to both players, where they lie: after both audits, the whole deck.
CardPositions public_cards(const PlayerState& state);

/// The cards of the player's own hand (dealt to him and not played), where they lie.
CardPositions hand_cards(const PlayerState& state);

/// Writes the public deck file `deck` and its hand file from `state`, each whole, unless it holds
/// those bytes already; raises the numbered error of a failure, or 57 when a file written does
/// not read back as written.
void write_sealed_files(const std::string& deck, const PlayerState& state);

}  // namespace tk::sealer

#endif  // TK_SEALER_DECK_FILES_H_
