// Gives arbitrary SLOTS bodies to A in a sealed game: a body is taken only when every proof in
// it verifies, and then its positions, no others, are proven.
#include <cstdint>

#include "fuzz/sealed_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tk::sealer;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const tk::fuzz::SealedGame& game = tk::fuzz::sealed_game();
  PlayerState next = game.a_sealed;
  Block block = tk::fuzz::block_of(data, size, 2);
  if (take_slots(next, block) != Code::kNone) return 0;
  std::array<bool, kDeckSize> named{};
  for (std::size_t n = 0; n < data[0]; ++n) {
    std::size_t at = 1 + kSlotEntryBytes * n;
    named[static_cast<std::size_t>((data[at] << 8 | data[at + 1]) - kFirstPosition)] = true;
  }
  for (std::size_t k = 0; k < named.size(); ++k) {
    tk::fuzz::check(next.positions[k].proven == named[k], "the positions named are proven", input);
  }
  return 0;
}
