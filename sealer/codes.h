#ifndef TK_SEALER_CODES_H_
#define TK_SEALER_CODES_H_

// Provisional: the protocol's error codes as the program's reader will define them; replaced
// whole by that definition when the branches meet.

namespace tk::sealer {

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

}  // namespace tk::sealer

#endif  // TK_SEALER_CODES_H_
