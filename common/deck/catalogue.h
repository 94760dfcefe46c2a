#ifndef TK_COMMON_DECK_CATALOGUE_H_
#define TK_COMMON_DECK_CATALOGUE_H_

// The card catalogue: the description lines that the generator writes into every deck file.

#include <array>
#include <string_view>

#include "common/deck/deck_file.h"

namespace tk {

/// The width of every card description line.
inline constexpr int kCardLineWidth = 75;

/// The card catalogue: element c - 1 is the 75-character description line of card c (A<c>H).
const std::array<std::string_view, kCardCount>& catalogue();

/// The description line of card `card` (1..162).
std::string_view catalogue_line(int card);

}  // namespace tk

#endif  // TK_COMMON_DECK_CATALOGUE_H_
