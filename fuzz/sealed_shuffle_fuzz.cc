// Gives arbitrary SHUFFLE1 bodies to B and SHUFFLE2 bodies to A (the first byte chooses): a
// body taken holds 162 distinct valid entries and a valid key; one refused changes nothing.
#include <cstdint>

#include "fuzz/sealed_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tk::sealer;
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const tk::fuzz::SealedGame& game = tk::fuzz::sealed_game();
  bool to_b = data[0] % 2 == 0;
  PlayerState next = to_b ? game.b_new : game.a_shuffled;
  Block block = tk::fuzz::block_of(data + 1, size - 1, 1);
  Code code = to_b ? take_shuffle1(next, block) : take_shuffle2(next, block);
  if (code != Code::kNone) return 0;
  const std::vector<Bytes32>& entries = to_b ? next.x1 : next.x2;
  const std::optional<Bytes32>& key = to_b ? next.pa : next.pb;
  tk::fuzz::check(key && is_valid_element(*key), "the key taken is valid", input);
  tk::fuzz::check(entries.size() == kDeckSize, "162 entries taken", input);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    tk::fuzz::check(is_valid_element(entries[k]), "each entry taken is valid", input);
    tk::fuzz::check(std::find(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(k),
                              entries[k]) == entries.begin() + static_cast<std::ptrdiff_t>(k),
                    "the entries taken are distinct", input);
  }
  return 0;
}
