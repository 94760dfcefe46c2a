#ifndef TK_SEALER_STATE_H_
#define TK_SEALER_STATE_H_

// Provisional: the player's record as the program's state file will hold it; replaced whole by
// that definition when the branches meet.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sealer/codes.h"
#include "sealer/primitives.h"

namespace tk::sealer {

enum class Kind { kNone, kSealed, kJoint };

struct PositionRecord {
  char mine = 0;
  char theirs = 0;
  int card = 0;
  bool proven = false;
};

struct SentBlock {
  Bytes32 check{};
  std::string text;
};

struct Secret32 {
  Bytes32 bytes{};
  ~Secret32() { wipe(bytes); }
};

inline char other_letter(char letter) {
  return letter == 'A' ? 'B' : 'A';
}

struct PlayerState {
  char letter = 'A';
  std::optional<GameId> game;
  Kind kind = Kind::kNone;
  Secret32 seed;
  std::optional<Bytes32> pa;
  std::vector<Bytes32> x1;
  std::optional<Bytes32> pb;
  std::vector<Bytes32> x2;
  std::vector<SentBlock> sent;
  std::vector<Bytes32> read_checks;
  std::array<PositionRecord, 162> positions{};
  Code dispute = Code::kNone;
  bool audit_sent = false;
  bool audit_read = false;
  std::optional<Bytes32> other_seed;
  std::optional<Bytes32> commitment, r_b, r_a;
};

}  // namespace tk::sealer

#endif  // TK_SEALER_STATE_H_
