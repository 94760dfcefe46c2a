// Gives arbitrary AUDIT bodies to A or B (the first byte chooses) in a sealed game: only the
// other player's own seed passes the audit.
#include <cstdint>

#include "fuzz/sealed_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tk::sealer;
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const tk::fuzz::SealedGame& game = tk::fuzz::sealed_game();
  bool to_a = data[0] % 2 == 0;
  PlayerState next = to_a ? game.a_sealed : game.b_sealed;
  Block block = tk::fuzz::block_of(data + 1, size - 1, 2);
  if (take_audit(next, block) != Code::kNone) return 0;
  const Bytes32& seed = to_a ? game.b_sealed.seed.bytes : game.a_sealed.seed.bytes;
  tk::fuzz::check(next.other_seed == seed, "only the other's seed passes", input);
  return 0;
}
