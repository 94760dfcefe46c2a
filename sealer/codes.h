#ifndef TK_SEALER_CODES_H_
#define TK_SEALER_CODES_H_

// The error codes of the mail exchange: what a block that is refused is called in a report,
// whether the refusal is one of transport (the block is not read) or of content (the game is in
// dispute), and the words that tell a player what happened.

#include <optional>
#include <string_view>

namespace tk::sealer {

/// An error code of the exchange; kNone where a check passed.
enum class Code {
  kNone,
  kArmour,
  kVersion,
  kCheck,
  kPlayer,
  kGame,
  kGap,
  kChain,
  kFork,
  kOrder,
  kLength,
  kPurpose,
  kPosition,
  kPoint,
  kScalar,
  kDuplicateEntry,
  kShareAgain,
  kRule,
  kShareProof,
  kSlotProof,
  kNoCard,
  kDuplicateCard,
  kAuditKey,
  kAuditShuffle,
  kAuditCard,
  kCommit,
};

/// The code as reports and state files write it: "E-ARMOUR"; "" for kNone.
std::string_view code_name(Code code);

/// The code that `name` writes; nothing for a name that is none.
std::optional<Code> code_from_name(std::string_view name);

/// What the code says happened, in words, without the code: "the block was changed on the way".
std::string_view code_words(Code code);

/// True for a refusal of transport: the block is not read and nothing changes.
bool is_transport(Code code);

}  // namespace tk::sealer

#endif  // TK_SEALER_CODES_H_
