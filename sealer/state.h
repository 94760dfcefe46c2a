#ifndef TK_SEALER_STATE_H_
#define TK_SEALER_STATE_H_

// A player's state for one game: the one record that every command reads and writes, its text
// in the state file beside the deck file (DECK.seal), and the loading and the whole replacing of
// that file, which only its owner may read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sealer/codes.h"
#include "sealer/primitives.h"
#include "sealer/sealed_deck.h"

namespace tk::sealer {

/// The number of positions of the deck, 201..362.
inline constexpr int kPositions = kDeckSize;

/// The state file's name: the deck file's with this added.
inline constexpr std::string_view kStateSuffix = ".seal";

/// How the temporary files begin through which each of tkdkseal's files (its state, a block, a
/// deck file) appears whole or not at all.
inline constexpr std::string_view kTemporaryPrefix = ".tkseal-";

/// The kind of exchange that a state serves.
enum class Kind { kNone, kSealed, kJoint };

/// A 32-byte secret, wiped when it goes.
struct Secret32 {
  /// The bytes.
  Bytes32 bytes{};
  Secret32() = default;
  /// Keeps a copy of `value`.
  explicit Secret32(const Bytes32& value) : bytes(value) {}
  Secret32(const Secret32&) = default;
  Secret32& operator=(const Secret32&) = default;
  ~Secret32() { wipe(bytes); }
  /// Equal bytes.
  bool operator==(const Secret32&) const = default;
};

/// What one position's record holds.
struct PositionRecord {
  /// The purpose with which this player gave his own share ('H', 'R' or 'P'), or 0.
  char mine = 0;
  /// The purpose of the other player's share received, or 0.
  char theirs = 0;
  /// The card there when known (1..162), or 0.
  int card = 0;
  /// Player A: the slot is proven.
  bool proven = false;
  /// Equal when every field is.
  bool operator==(const PositionRecord&) const = default;
};

/// A block this player sent: its check and its whole text, kept to send again unchanged.
struct SentBlock {
  /// The block's check.
  Bytes32 check{};
  /// The block's text, BEGIN line to END line.
  std::string text;
  /// Equal when both fields are.
  bool operator==(const SentBlock&) const = default;
};

/// Everything a player keeps for one game.
struct PlayerState {
  /// 'A' or 'B'.
  char letter = 'A';
  /// The game id; player B has none until he takes his first block.
  std::optional<GameId> game;
  /// The kind of exchange, none until the first block is sent or taken.
  Kind kind = Kind::kNone;
  /// The player's seed, from which every secret value derives.
  Secret32 seed;
  /// Player A's public key and shuffle, once known (the shuffle has 0 or 162 entries).
  std::optional<Bytes32> pa;
  std::vector<Bytes32> x1;
  /// Player B's public key and shuffle, once known.
  std::optional<Bytes32> pb;
  std::vector<Bytes32> x2;
  /// The blocks sent, element Seq - 1 for each; the last Seq sent is their number.
  std::vector<SentBlock> sent;
  /// The checks of the other player's blocks taken, element Seq - 1 for each.
  std::vector<Bytes32> read_checks;
  /// The positions, element position - 201 for each.
  std::array<PositionRecord, kPositions> positions{};
  /// The code that put the game in dispute; kNone while it is not.
  Code dispute = Code::kNone;
  /// This player has sent his AUDIT.
  bool audit_sent = false;
  /// He has read the other's AUDIT.
  bool audit_read = false;
  /// The other player's seed, once revealed by his AUDIT.
  std::optional<Bytes32> other_seed;
  /// The joint seed's commitment C, once sent or received.
  std::optional<Bytes32> commitment;
  /// Player B's joint value r_B, once sent or received.
  std::optional<Bytes32> r_b;
  /// Player A's joint value r_A, once revealed.
  std::optional<Bytes32> r_a;
  /// Equal when every field is.
  bool operator==(const PlayerState&) const = default;
};

/// The other player's letter.
char other_letter(char letter);

/// The state file's whole text.
std::string state_text(const PlayerState& state);

/// The state that `text` holds; nothing when it is no state file or any part of it is wrong.
std::optional<PlayerState> parse_state(std::string_view text);

/// The state file of the deck file `deck`: DECK.seal.
std::string state_path(const std::string& deck);

/// Loads the state file `path`: raises 53 when it is missing, and the numbered error of a file
/// that cannot be read; nothing when it holds no state.
std::optional<PlayerState> load_state(const std::string& path);

/// Puts `state` in the file `path` whole, replacing what was there, readable by its owner only.
/// With `fresh`, `path` must not exist yet (58 otherwise). Raises the numbered error of a
/// failure, which leaves the old file as it was.
void save_state(const std::string& path, const PlayerState& state, bool fresh = false);

}  // namespace tk::sealer

#endif  // TK_SEALER_STATE_H_
