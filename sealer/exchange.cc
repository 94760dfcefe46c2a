// Making and taking blocks: the chain of each player's blocks, the checks of transport in their
// order, and the one table through which each type's content is checked.

#include "sealer/exchange.h"

#include "sealer/joint_seed.h"

namespace tk::sealer {

namespace {

constexpr std::array<ContentCheck, kBlockTypeNames.size()> kContentChecks = {
    refuse_order,  // SHUFFLE1
    refuse_order,  // SHUFFLE2
    refuse_order,  // SHARES
    refuse_order,  // SLOTS
    refuse_order,  // AUDIT
    take_commit,   // COMMIT
    take_answer,   // ANSWER
    take_reveal,   // REVEAL
};

// The checks of transport; kNone for a block to take, with `skipped` set for a copy to skip.
Code transport_check(const PlayerState& state, const Block& block, Outcome& skipped) {
  skipped = Outcome::kTaken;
  if (block.player == state.letter) {
    if (block.seq <= state.sent.size() && state.sent[block.seq - 1].check == block.check) {
      skipped = Outcome::kOwnSkipped;
      return Code::kNone;
    }
    return Code::kPlayer;
  }
  if (!state.game) {
    if (block.seq != 1) return Code::kGap;
  } else if (*state.game != block.game) {
    return Code::kGame;
  }
  const std::size_t last_read = state.read_checks.size();
  if (block.seq <= last_read) {
    if (state.read_checks[block.seq - 1] == block.check) {
      skipped = Outcome::kCopySkipped;
      return Code::kNone;
    }
    return Code::kFork;
  }
  if (block.seq > last_read + 1) return Code::kGap;
  const Bytes32 expected = last_read == 0 ? Bytes32{} : state.read_checks[last_read - 1];
  if (block.prev != expected) return Code::kChain;
  return Code::kNone;
}

}  // namespace

std::string send_block(PlayerState& state, BlockType type, Bytes body) {
  Block block;
  block.game = *state.game;
  block.type = type;
  block.player = state.letter;
  block.seq = static_cast<std::uint32_t>(state.sent.size() + 1);
  block.prev = state.sent.empty() ? Bytes32{} : state.sent.back().check;
  block.body = std::move(body);
  std::string text = write_block(block);
  state.sent.push_back({block.check, text});
  return text;
}

TakeResult take_block(PlayerState& state, const Block& block) {
  Outcome skipped = Outcome::kTaken;
  Code code = transport_check(state, block, skipped);
  if (code != Code::kNone) return {Outcome::kNotRead, code};
  if (skipped != Outcome::kTaken) return {skipped, Code::kNone};

  // Taken: the chain goes on whatever the content holds.
  PlayerState next = state;
  if (!next.game) next.game = block.game;
  next.read_checks.push_back(block.check);
  if (state.dispute != Code::kNone && block.type != BlockType::kAudit) {
    state = std::move(next);
    return {Outcome::kIgnored, Code::kNone};
  }
  PlayerState applied = next;
  code = content_checks()[static_cast<std::size_t>(block.type)](applied, block);
  if (code == Code::kNone) {
    state = std::move(applied);
    return {Outcome::kTaken, Code::kNone};
  }
  // In a game already in dispute the first code stays: it is the evidence.
  if (next.dispute == Code::kNone) next.dispute = code;
  state = std::move(next);
  return {Outcome::kDisputed, code};
}

std::vector<MailItem> take_mail(PlayerState& state, std::string_view mail) {
  std::vector<MailItem> items;
  for (ReadItem& read : read_blocks(mail)) {
    TakeResult result = read.code == Code::kNone ? take_block(state, read.block)
                                                 : TakeResult{Outcome::kNotRead, read.code};
    items.push_back({std::move(read.block), result});
    if (result.outcome == Outcome::kNotRead || result.outcome == Outcome::kDisputed) break;
  }
  return items;
}

const std::array<ContentCheck, kBlockTypeNames.size()>& content_checks() {
  return kContentChecks;
}

Code refuse_order(PlayerState& /*next*/, const Block& /*block*/) {
  return Code::kOrder;
}

}  // namespace tk::sealer
