#ifndef TK_SEALER_EXCHANGE_H_
#define TK_SEALER_EXCHANGE_H_

// The chain of blocks between the two players: making this player's next block, and taking one
// of the other's: the checks of transport (which refuse a block without changing anything, or
// skip a copy), then the check of its content by its type (which, when it fails, puts the game
// in dispute).

#include <string>
#include <string_view>
#include <vector>

#include "sealer/armour.h"
#include "sealer/state.h"

namespace tk::sealer {

/// Makes this player's next block of `type` with `body`: its Seq and Prev follow his last block,
/// and its text and check join the blocks sent in `state`. Returns the text, which must not be
/// shown before `state` is saved.
std::string send_block(PlayerState& state, BlockType type, Bytes body);

/// What became of a block offered to take_block.
enum class Outcome {
  kTaken,        // read, and its content applied
  kCopySkipped,  // a copy of a block already read
  kOwnSkipped,   // one of this player's own blocks, quoted back
  kNotRead,      // a check of transport failed: nothing changed
  kDisputed,     // taken, its content refused: the game is in dispute
  kIgnored,      // taken in a game in dispute, its content not applied
};

/// The outcome and, for a refusal or a dispute, its code.
struct TakeResult {
  /// What became of the block.
  Outcome outcome = Outcome::kNotRead;
  /// The code of a refusal or a dispute; kNone otherwise.
  Code code = Code::kNone;
};

/// Takes `block`, read whole from a mail, into `state`.
TakeResult take_block(PlayerState& state, const Block& block);

/// One block of a mail and what became of it.
struct MailItem {
  /// The block as read (for a refusal of its armour, what could be read of it).
  Block block;
  /// What became of it; a refusal of its armour is kNotRead with E-ARMOUR, E-VERSION or E-CHECK.
  TakeResult result;
};

/// Takes every block of `mail` in order into `state`, skipping copies and one's own blocks;
/// stops after the first block refused or disputed, which is then the last item.
std::vector<MailItem> take_mail(PlayerState& state, std::string_view mail);

/// A check of one type's content: applies the block to `next`, or returns the code that refuses
/// it (`next` is then thrown away). It runs after the checks of transport, with the block's Seq
/// and check already recorded in `next`.
using ContentCheck = Code (*)(PlayerState& next, const Block& block);

/// The content check of each type, in the order of BlockType.
const std::array<ContentCheck, kBlockTypeNames.size()>& content_checks();

/// The check of a type whose content this program does not take: E-ORDER.
Code refuse_order(PlayerState& next, const Block& block);

}  // namespace tk::sealer

#endif  // TK_SEALER_EXCHANGE_H_
