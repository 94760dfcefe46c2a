#ifndef TK_SEALER_ARMOUR_H_
#define TK_SEALER_ARMOUR_H_

// Provisional: the block as the program's reader will define it; replaced whole by that
// definition when the branches meet.

#include <cstdint>

#include "sealer/primitives.h"

namespace tk::sealer {

enum class BlockType { kShuffle1, kShuffle2, kShares, kSlots, kAudit, kCommit, kAnswer, kReveal };

struct Block {
  GameId game{};
  BlockType type = BlockType::kShuffle1;
  char player = 'A';
  std::uint32_t seq = 1;
  Bytes32 prev{};
  Bytes body;
  Bytes32 check{};
};

}  // namespace tk::sealer

#endif  // TK_SEALER_ARMOUR_H_
