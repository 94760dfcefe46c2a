#ifndef TK_SEALER_JOINT_SEED_H_
#define TK_SEALER_JOINT_SEED_H_

// The joint seed: player A's commitment, player B's answer and A's reveal, the checks of their
// content, and the number that both players then type into the generator.

#include <optional>
#include <string>

#include "sealer/armour.h"
#include "sealer/state.h"

namespace tk::sealer {

/// The commitment C to player A's joint value r_A.
Bytes32 commitment_of(const GameId& game, const Bytes32& r_a);

/// The joint result J of the exchange.
Bytes32 joint_result(const GameId& game, const Bytes32& commitment, const Bytes32& r_a,
                     const Bytes32& r_b);

/// The value v (0..65535) that J gives: its first two bytes, big-endian.
unsigned joint_value(const Bytes32& result);

/// The seed number's text for v: "1." and seven decimals, trailing zeros dropped ("1.0000004").
std::string seed_number_text(unsigned value);

/// The seed number's text once this player knows the joint result; nothing before.
std::optional<std::string> known_seed_number(const PlayerState& state);

/// The joint-seed block that this player sends next, if any: COMMIT, ANSWER or REVEAL.
std::optional<BlockType> next_joint_block(const PlayerState& state);

/// The body of this player's joint-seed block of `type` (which next_joint_block gave), with
/// what sending it records in `state`.
Bytes joint_block_body(PlayerState& state, BlockType type);

/// The content checks of COMMIT (player B), ANSWER (player A) and REVEAL (player B).
Code take_commit(PlayerState& next, const Block& block);
Code take_answer(PlayerState& next, const Block& block);
Code take_reveal(PlayerState& next, const Block& block);

}  // namespace tk::sealer

#endif  // TK_SEALER_JOINT_SEED_H_
