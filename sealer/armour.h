#ifndef TK_SEALER_ARMOUR_H_
#define TK_SEALER_ARMOUR_H_

// The blocks that carry the exchange through mail: their eight types, the header, the base64
// body and the check line as a writer lays them out, and a reader that takes them back from a
// whole mail, whatever quoting, line ends, blanks and wrapping a mail program added, and refuses
// everything else.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sealer/codes.h"
#include "sealer/primitives.h"

namespace tk::sealer {

/// What a block carries; its body's layout is the business of the code that reads its content.
enum class BlockType { kShuffle1, kShuffle2, kShares, kSlots, kAudit, kCommit, kAnswer, kReveal };

/// The name of each type as the Type line writes it, in the order of BlockType.
inline constexpr std::array<std::string_view, 8> kBlockTypeNames = {
    "SHUFFLE1", "SHUFFLE2", "SHARES", "SLOTS", "AUDIT", "COMMIT", "ANSWER", "REVEAL"};

/// The name of `type`: "COMMIT".
std::string_view type_name(BlockType type);

/// The type that `name` names; nothing for any other text.
std::optional<BlockType> type_from_name(std::string_view name);

/// The armour's first and last lines.
inline constexpr std::string_view kBeginLine = "-----BEGIN TALVEK SEALED-----";
inline constexpr std::string_view kEndLine = "-----END TALVEK SEALED-----";

/// The largest Seq and Bytes value: nine decimal digits.
inline constexpr std::uint32_t kLargestNumber = 999'999'999;

/// One block: its header values, its body and its check.
struct Block {
  /// The game id.
  GameId game{};
  /// The type.
  BlockType type = BlockType::kCommit;
  /// The sender's letter, 'A' or 'B'.
  char player = 'A';
  /// The sender's block number, from 1.
  std::uint32_t seq = 1;
  /// The check of the sender's previous block; zeros for the first.
  Bytes32 prev{};
  /// The body.
  Bytes body;
  /// The check of the header text and the body.
  Bytes32 check{};
  /// Equal when every field is.
  bool operator==(const Block&) const = default;
};

/// The seven header lines from Version to Bytes, each ended by a line feed.
std::string header_text(const Block& block);

/// The check of the block's header text and body.
Bytes32 block_check(const Block& block);

/// Sets the block's check and returns its whole text, BEGIN line to END line, each line ended by
/// a line feed.
std::string write_block(Block& block);

/// One block as the reader found it, or the refusal that stopped the reading.
struct ReadItem {
  /// kNone for a block read whole; otherwise E-ARMOUR, E-VERSION or E-CHECK.
  Code code = Code::kNone;
  /// The block, when it was read.
  Block block;
};

/// Every block in `mail`, in order; reading stops at the first block that fails, which is then
/// the last item. A mail without any block gives one E-ARMOUR item.
std::vector<ReadItem> read_blocks(std::string_view mail);

}  // namespace tk::sealer

#endif  // TK_SEALER_ARMOUR_H_
