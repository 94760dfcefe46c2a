// Gives arbitrary SHARES bodies to A or B (the first byte chooses) in a sealed game: every card
// a body taken opens is the one the seeds put at its position, and none is known twice.
#include <cstdint>

#include "fuzz/sealed_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tk::sealer;
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const tk::fuzz::SealedGame& game = tk::fuzz::sealed_game();
  PlayerState next = data[0] % 2 == 0 ? game.a_sealed : game.b_sealed;
  Block block = tk::fuzz::block_of(data + 1, size - 1, 2);
  if (take_shares(next, block) != Code::kNone) return 0;
  tk::fuzz::check_cards(next, input);
  return 0;
}
