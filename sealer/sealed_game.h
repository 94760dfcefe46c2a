#ifndef TK_SEALER_SEALED_GAME_H_
#define TK_SEALER_SEALED_GAME_H_

// The moves of a sealed game over the player's record: making each body (a shuffle, shares,
// slot proofs, the audit) after the rules of play allow it, and the receiver's checks of each
// body, in the order the protocol fixes, with the code of the first that fails. The audit
// recomputes the other player's shuffle from his revealed seed.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sealer/armour.h"
#include "sealer/codes.h"
#include "sealer/proofs.h"
#include "sealer/sealed_deck.h"
#include "sealer/state.h"

namespace tk::sealer {

/// The purposes of a share: dealt to the receiver's hand, revealed to both, played from the
/// sender's hand.
inline constexpr char kPurposeDeal = 'H';
inline constexpr char kPurposeReveal = 'R';
inline constexpr char kPurposePlay = 'P';

/// The length of one entry of a SHARES body and of a SLOTS body.
inline constexpr std::size_t kShareEntryBytes = 2 + 32 + kShareProofBytes;
inline constexpr std::size_t kSlotEntryBytes = 2 + kSlotProofBytes;

/// One share of a SHARES body.
struct ShareEntry {
  int position = kFirstPosition;
  Element share{};
  ShareProof proof;
};

/// The positions that `text` names: positions and ranges separated by commas ("201-203,207").
/// Returns the words of what is wrong (empty when nothing is), with `positions` ascending.
std::string parse_positions(std::string_view text, std::vector<int>& positions);

/// True when the player holds both shuffles of a sealed game: the deck is sealed.
bool deck_sealed(const PlayerState& state);

/// Why the player may not make his shuffle now; empty when he may.
std::string shuffle_refusal(const PlayerState& state);
/// The body of the player's shuffle (SHUFFLE1 for A, SHUFFLE2 for B), recorded in `state`.
Bytes make_shuffle(PlayerState& state);

/// Why the player may not give his shares of `positions` with `purpose` now; empty when he may.
std::string shares_refusal(const PlayerState& state, char purpose,
                           const std::vector<int>& positions);
/// The SHARES body of the player's shares of `positions` (ascending), recorded as given.
Bytes make_shares(PlayerState& state, char purpose, const std::vector<int>& positions);

/// Why the player may not prove the slots of `positions` now; empty when he may.
std::string slots_refusal(const PlayerState& state, const std::vector<int>& positions);
/// B's SLOTS body for `positions` (ascending).
Bytes make_slots(const PlayerState& state, const std::vector<int>& positions);

/// Why the player may not send his AUDIT now; empty when he may.
std::string audit_refusal(const PlayerState& state);
/// The AUDIT body, the player's seed; the audit recorded as sent.
Bytes make_audit(PlayerState& state);

/// The receiver's content checks of each type: the first check that fails gives its code,
/// and kNone means that every check passed and `next` holds the block's effect.
Code take_shuffle1(PlayerState& next, const Block& block);
Code take_shuffle2(PlayerState& next, const Block& block);
Code take_shares(PlayerState& next, const Block& block);
Code take_slots(PlayerState& next, const Block& block);
Code take_audit(PlayerState& next, const Block& block);

/// The audit of the other player's revealed seed against his shuffle and the cards seen.
Code audit_other(const PlayerState& state, const Bytes32& other_seed);

/// What the player knows of a position.
enum class Knowledge {
  kSealed,    // nobody's share of it has reached the player, or only his own was given
  kOwnHand,   // dealt to his hand and not yet played: he alone knows it
  kSeenOnly,  // the other revealed it to him and has not yet seen his share
  kPublic,    // opened to both: revealed by both, or played
};

/// What the player knows of `position` (201..362).
Knowledge knowledge_of(const PlayerState& state, int position);

/// True once the player has sent his AUDIT and read the other's: the whole deck is then his,
/// and the other's once he reads that AUDIT.
bool deck_known(const PlayerState& state);

/// The card (1..162) at each position of the whole deck, element position - 201; only once
/// `deck_known`.
std::array<int, kDeckSize> audited_deck(const PlayerState& state);

}  // namespace tk::sealer

#endif  // TK_SEALER_SEALED_GAME_H_
