// The joint seed's three blocks and its number: commit, answer, reveal, and the seed number
// chosen in the middle of its class of the generator's seeds, which its deck file records
// exactly as typed.

#include "sealer/joint_seed.h"

namespace tk::sealer {

namespace {

// Runs a commit-and-reveal exchange between two players and turns its result into a number text.
// Each player's value is derived from his own seed: A first sends a hash of his, B answers with
// his in the open, then A sends the value behind the hash and B checks it. next_joint_block picks
// the block that is due, joint_block_body builds it and records it in the sender's PlayerState,
// and the take functions check and record it on the other side.
constexpr std::size_t kValueBytes = 32;

// Depends on the seed alone, so COMMIT and REVEAL get the same value without A storing it in
// between.
Bytes32 joint_value_of(const Secret32& seed) {
  Bytes derived = derive_key(seed.bytes, kSubkeyJointValue, kValueBytes);
  Bytes32 value;
  std::copy(derived.begin(), derived.end(), value.begin());
  wipe(derived);
  return value;
}

// Copies the whole body into 32 bytes, so the caller must have checked its length first.
Bytes32 body_value(const Block& block) {
  Bytes32 value;
  std::copy(block.body.begin(), block.body.end(), value.begin());
  return value;
}

}  // namespace

Bytes32 commitment_of(const GameId& game, const Bytes32& r_a) {
  return hash32(kCommitDomain, concat({game, r_a}));
}

Bytes32 joint_result(const GameId& game, const Bytes32& commitment, const Bytes32& r_a,
                     const Bytes32& r_b) {
  // The pieces have fixed sizes, 16 + 32 + 32 + 32 = 112 bytes, so no two different sets of inputs
  // join to the same bytes.
  return hash32(kJointDomain, concat({game, commitment, r_a, r_b}));
}

unsigned joint_value(const Bytes32& result) {
  return 256u * result[0] + result[1];
}

std::string seed_number_text(unsigned value) {
  // The number just below the middle of the class of v, 1 + (v + 1/2) / 2^20, in seven decimals.
  const unsigned long long decimals = (2ull * value + 1) * 10'000'000ull / (1ull << 21);
  std::string digits = std::to_string(decimals);
  // Restores the leading zeros: v = 0 gives 10,000,000 / 2,097,152 = 4, so "0000004". v = 65535
  // gives 624995, still under seven digits, so the count cannot go negative in range.
  digits.insert(0, 7 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return "1." + digits;
}

std::optional<std::string> known_seed_number(const PlayerState& state) {
  if (state.kind != Kind::kJoint || state.dispute != Code::kNone || !state.game ||
      !state.commitment || !state.r_b) {
    return std::nullopt;
  }
  // Player A knows his own value from the start; B once it is revealed.
  Bytes32 r_a;
  if (state.r_a) {
    r_a = *state.r_a;
  } else if (state.letter == 'A') {
    r_a = joint_value_of(state.seed);
  } else {
    return std::nullopt;
  }
  std::string text =
      seed_number_text(joint_value(joint_result(*state.game, *state.commitment, r_a, *state.r_b)));
  wipe(r_a);
  return text;
}

std::optional<BlockType> next_joint_block(const PlayerState& state) {
  if (state.dispute != Code::kNone) return std::nullopt;
  if (state.letter == 'A') {
    if (state.kind == Kind::kNone && state.sent.empty()) return BlockType::kCommit;
    // One block sent is the COMMIT; after REVEAL there are two, so it is not offered again.
    if (state.kind == Kind::kJoint && state.sent.size() == 1 && state.r_b) {
      return BlockType::kReveal;
    }
    return std::nullopt;
  }
  if (state.kind == Kind::kJoint && state.commitment && state.sent.empty()) {
    return BlockType::kAnswer;
  }
  return std::nullopt;
}

Bytes joint_block_body(PlayerState& state, BlockType type) {
  Bytes32 value = joint_value_of(state.seed);
  Bytes body;
  if (type == BlockType::kCommit) {
    state.kind = Kind::kJoint;
    state.commitment = commitment_of(*state.game, value);
    body.assign(state.commitment->begin(), state.commitment->end());
  } else if (type == BlockType::kAnswer) {
    state.r_b = value;
    body.assign(value.begin(), value.end());
  } else {
    state.r_a = value;
    body.assign(value.begin(), value.end());
  }
  wipe(value);
  return body;
}

Code take_commit(PlayerState& next, const Block& block) {
  if (next.letter != 'B' || next.kind != Kind::kNone || block.seq != 1 || !next.sent.empty()) {
    return Code::kOrder;
  }
  if (block.body.size() != kValueBytes) return Code::kLength;
  next.kind = Kind::kJoint;
  next.commitment = body_value(block);
  return Code::kNone;
}

Code take_answer(PlayerState& next, const Block& block) {
  if (next.letter != 'A' || next.kind != Kind::kJoint || next.sent.empty() || block.seq != 1) {
    return Code::kOrder;
  }
  if (block.body.size() != kValueBytes) return Code::kLength;
  next.r_b = body_value(block);
  return Code::kNone;
}

Code take_reveal(PlayerState& next, const Block& block) {
  if (next.letter != 'B' || next.kind != Kind::kJoint || !next.r_b || next.sent.empty() ||
      next.r_a || block.seq != 2) {
    return Code::kOrder;
  }
  if (block.body.size() != kValueBytes) return Code::kLength;
  Bytes32 r_a = body_value(block);
  // Hashes the revealed value with B's own game id; on a mismatch r_a stays unset, so
  // known_seed_number still gives nothing.
  if (commitment_of(*next.game, r_a) != *next.commitment) return Code::kCommit;
  next.r_a = r_a;
  return Code::kNone;
}

}  // namespace tk::sealer
