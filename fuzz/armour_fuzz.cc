// Reads arbitrary mail as blocks. Every input is either refused with a code of the armour or read
// to blocks that, written again, read back the same; and a block written from the input, then
// changed as mail programs change text, reads back to the block that was written.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "sealer/armour.h"

namespace {

using tk::fuzz::check;
using tk::sealer::Block;
using tk::sealer::BlockType;
using tk::sealer::Code;
using tk::sealer::ReadItem;

// A block whose fields come from the input's first bytes and whose body is the rest.
Block block_from(std::string_view input) {
  Block block;
  auto byte = [&input](std::size_t i) {
    return i < input.size() ? static_cast<std::uint8_t>(input[i]) : std::uint8_t{0};
  };
  block.type = static_cast<BlockType>(byte(0) % tk::sealer::kBlockTypeNames.size());
  block.player = byte(1) % 2 == 0 ? 'A' : 'B';
  block.seq = 1u + byte(2) * 65536u + byte(3) * 256u + byte(4);
  for (std::size_t i = 0; i < block.game.size(); ++i) block.game[i] = byte(5 + i);
  for (std::size_t i = 0; i < block.prev.size(); ++i) block.prev[i] = byte(21 + i);
  if (input.size() > 53) block.body.assign(input.begin() + 53, input.end());
  return block;
}

// The block's text as a mail program might leave it; `how` chooses the changes.
std::string as_mailed(const std::string& text, std::uint8_t how) {
  static constexpr std::string_view kQuotes[] = {"", "> ", ">>", "> > ", "\t ", ">\t"};
  static constexpr std::string_view kEnds[] = {"\n", "\r\n", "\r", " \n", "\t\r\n", "\n\n"};
  std::string_view quote = kQuotes[how % 6];
  std::string_view end = kEnds[(how / 6) % 6];
  const bool joined = (how / 36) % 2 == 1;  // every line joined to the next with a blank
  std::string out = "Subject: our game\n\nhello\n";
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find('\n', start);
    std::string_view line = std::string_view(text).substr(start, stop - start);
    if (joined) {
      out += std::string(line) + " ";
    } else {
      out += std::string(quote) + std::string(line) + std::string(end);
    }
    start = stop + 1;
  }
  return out + "\n-- \nbye\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = tk::fuzz::as_text(data, size);

  std::vector<ReadItem> items = tk::sealer::read_blocks(input);
  check(!items.empty(), "a mail gives at least one item", input);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ReadItem& item = items[i];
    if (item.code != Code::kNone) {
      check(i + 1 == items.size(), "reading stops at the first refusal", input);
      check(item.code == Code::kArmour || item.code == Code::kVersion || item.code == Code::kCheck,
            "a mail is refused only by the armour's codes", input);
      continue;
    }
    Block again = item.block;
    std::string text = tk::sealer::write_block(again);
    check(again.check == item.block.check, "a block read has its own check", input);
    std::vector<ReadItem> back = tk::sealer::read_blocks(text);
    check(back.size() == 1 && back[0].code == Code::kNone && back[0].block == item.block,
          "a block read and written again reads back the same", input);
  }

  Block block = block_from(input);
  std::string text = tk::sealer::write_block(block);
  std::uint8_t how = size > 0 ? static_cast<std::uint8_t>(input[0] ^ (size & 0xff)) : 0;
  std::vector<ReadItem> mailed = tk::sealer::read_blocks(as_mailed(text, how));
  check(mailed.size() == 1 && mailed[0].code == Code::kNone && mailed[0].block == block,
        "a block changed as mail changes it reads back the same", input);
  return 0;
}
