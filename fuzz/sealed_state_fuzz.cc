// Gives arbitrary texts to the state file's reader: a text it takes is written back as a text
// that reads as the same state, and writes back the same.
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "sealer/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::optional<tk::sealer::PlayerState> state = tk::sealer::parse_state(input);
  if (!state) return 0;
  std::string text = tk::sealer::state_text(*state);
  std::optional<tk::sealer::PlayerState> again = tk::sealer::parse_state(text);
  tk::fuzz::check(again && *again == *state, "a state taken reads back the same", input);
  tk::fuzz::check(tk::sealer::state_text(*again) == text, "and writes back the same", input);
  return 0;
}
