// The sealed game's public and hand deck files.

#include "sealer/deck_files.h"

#include "common/console/console.h"
#include "common/deck/catalogue.h"
#include "common/deck/file_bytes.h"
#include "common/error.h"
#include "common/platform/file_replace.h"
#include "common/platform/files.h"
#include "sealer/sealed_game.h"

namespace tk::sealer {

namespace {

// Turns a player's state into two deck files. public_cards and hand_cards each reduce the state to
// a position for each card, sealed_deck_text lays such a list out as text, and write_whole puts
// the text on disk. write_sealed_files runs these steps for the public file and then for the hand
// file. Errors are thrown, so a failure at the public file leaves the hand file as it was.
constexpr std::string_view kLineEnd = "\r\n";

// Puts `text` in the file `path` whole: a new file, or a replacement of the old one.
void write_whole(const std::string& path, const std::string& text) {
  // A file that already holds these bytes is not touched, so writing an unchanged state again
  // replaces nothing.
  if (platform::find_link_status(path) && file_holds(path, text)) return;
  // Writes to the temporary name that replace_file or make_new_file hands it, not to `path`
  // itself.
  auto write = [&text](const std::string& temporary, bool /*in_place*/) {
    platform::File file = platform::open_file(temporary, platform::OpenFor::kWritingEmptied);
    platform::write_all(file, text);
    file.close();
  };
  if (std::optional<platform::FileStatus> old = platform::find_link_status(path)) {
    replace_file(ReplaceTarget{path, old}, kTemporaryPrefix, write);
  } else {
    make_new_file(path, kTemporaryPrefix, write);
  }
  if (!file_holds(path, text)) throw Error(kDeviceIoError);
}

}  // namespace

std::string sealed_deck_text(const std::string& name, const GameId& game,
                             const CardPositions& positions) {
  // The fixed lines are the generator's own; its card lines and Number line are left out.
  const auto& descriptions = catalogue();
  // The zeros, like the 1.0 below, only fill parameters: the lines asked for here are the same
  // whatever the factor and the positions.
  std::array<int, kCardCount> any_positions{};
  auto fixed = [&](int index) {
    return deck_file_line(index, name, 1.0, any_positions, descriptions);
  };
  constexpr int kFirstCardLine = 3;
  // 3 + 162 = 165, so the lines after the cards are 165 to 168, and the generator's Number line,
  // the next one, is never asked for.
  constexpr int kAfterCards = kFirstCardLine + kCardCount;
  std::string text;
  for (int index = 0; index < kFirstCardLine; ++index) text += fixed(index) + std::string(kLineEnd);
  for (int card = 1; card <= kCardCount; ++card) {
    int position = positions[static_cast<std::size_t>(card - 1)];
    if (position == 0) continue;
    append_position_field(text, position);
    text += descriptions[static_cast<std::size_t>(card - 1)];
    text += kLineEnd;
  }
  for (int index = kAfterCards; index < kAfterCards + 4; ++index) {
    text += fixed(index) + std::string(kLineEnd);
  }
  text += kNumberLabel;
  text.append(static_cast<std::size_t>(zone_padding_length(static_cast<int>(kNumberLabel.size()))),
              ' ');
  text += kSealedNumberText;
  text += to_hex(game);
  text += kLineEnd;
  return text;
}

CardPositions public_cards(const PlayerState& state) {
  CardPositions positions{};
  std::array<int, kDeckSize> deck{};
  bool whole = deck_known(state);
  // Once the whole deck is known it replaces what was seen in play, so cards that were never
  // opened get their lines too.
  if (whole) deck = audited_deck(state);
  for (int position = kFirstPosition; position <= kLastPosition; ++position) {
    int card = 0;
    if (whole) {
      card = deck[static_cast<std::size_t>(position - kFirstPosition)];
    } else if (knowledge_of(state, position) == Knowledge::kPublic) {
      card = state.positions[static_cast<std::size_t>(position - kFirstPosition)].card;
    }
    // Turns the list round, from position to card into card to position: card 17 at position 206
    // sets element 16 to 206. A 0 has to be passed over, as it has no element.
    if (card != 0) positions[static_cast<std::size_t>(card - 1)] = position;
  }
  return positions;
}

CardPositions hand_cards(const PlayerState& state) {
  CardPositions positions{};
  for (int position = kFirstPosition; position <= kLastPosition; ++position) {
    if (knowledge_of(state, position) != Knowledge::kOwnHand) continue;
    // Relies on a position in the player's own hand having its card's number, 1 or more, since the
    // number less 1 is the index.
    int card = state.positions[static_cast<std::size_t>(position - kFirstPosition)].card;
    positions[static_cast<std::size_t>(card - 1)] = position;
  }
  return positions;
}

void write_sealed_files(const std::string& deck, const PlayerState& state) {
  // Both texts carry this name: the hand file's text names the public file, without kHandSuffix.
  // `state.game` must be set, as it is read for both.
  const std::string name = platform::last_part(deck);
  write_whole(deck, sealed_deck_text(name, *state.game, public_cards(state)));
  write_whole(deck + std::string(kHandSuffix),
              sealed_deck_text(name, *state.game, hand_cards(state)));
}

}  // namespace tk::sealer
