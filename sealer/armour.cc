// The blocks' layout: writing one, and reading blocks back from mail by tokens, not lines, so
// that what mail programs do to lines changes nothing while every character of a token counts.

#include "sealer/armour.h"

#include <algorithm>
#include <charconv>

namespace tk::sealer {

namespace {

constexpr std::size_t kBase64LineLength = 64;

// The header's field names, in their order; Version's value is the protocol version.
constexpr std::array<std::string_view, 7> kFieldNames = {"Version", "Game", "Type", "Player",
                                                         "Seq",     "Prev", "Bytes"};
constexpr std::string_view kVersion = "1";
constexpr std::string_view kCheckName = "Check";

std::string number_text(std::uint32_t value) {
  return std::to_string(value);
}

// The tokens of `mail`: its lines cut at every LF and CR, each line without the quoting marks,
// blanks and tabs that open it, then cut at blanks and tabs.
std::vector<std::string_view> tokens_of(std::string_view mail) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  const std::size_t size = mail.size();
  bool line_start = true;
  while (i < size) {
    char c = mail[i];
    if (c == '\n' || c == '\r') {
      line_start = true;
      ++i;
    } else if (c == ' ' || c == '\t' || (line_start && c == '>')) {
      ++i;
    } else {
      std::size_t start = i;
      while (i < size && mail[i] != ' ' && mail[i] != '\t' && mail[i] != '\n' && mail[i] != '\r') {
        ++i;
      }
      tokens.push_back(mail.substr(start, i - start));
      line_start = false;
    }
  }
  return tokens;
}

bool is_base64_token(std::string_view token) {
  for (char c : token) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '/' || c == '=';
    if (!ok) return false;
  }
  return true;
}

// True for `digits` lower-case hex digits.
bool is_hex(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A decimal number without sign or leading zero, of at most nine digits.
std::optional<std::uint32_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <std::size_t N>
std::array<std::uint8_t, N> fixed_bytes(std::string_view hex) {
  Bytes bytes;
  from_hex(hex, bytes);
  std::array<std::uint8_t, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

// True for the token of the field `name`: the name and a colon.
bool is_field_token(std::string_view token, std::string_view name) {
  return token.size() == name.size() + 1 && token.back() == ':' &&
         token.substr(0, name.size()) == name;
}

// Reads one block from the tokens after its BEGIN tokens, `at` left after its END tokens.
Code read_one(const std::vector<std::string_view>& tokens, std::size_t& at, Block& block) {
  auto next = [&]() -> std::optional<std::string_view> {
    if (at >= tokens.size()) return std::nullopt;
    return tokens[at++];
  };
  std::array<std::string_view, kFieldNames.size()> values;
  for (std::size_t field = 0; field < kFieldNames.size(); ++field) {
    std::optional<std::string_view> name = next();
    if (!name || !is_field_token(*name, kFieldNames[field])) return Code::kArmour;
    std::optional<std::string_view> value = next();
    if (!value) return Code::kArmour;
    if (field == 0 && *value != kVersion) return Code::kVersion;
    values[field] = *value;
  }
  std::string base64;
  while (true) {
    std::optional<std::string_view> token = next();
    if (!token) return Code::kArmour;
    if (is_field_token(*token, kCheckName)) break;
    if (!is_base64_token(*token)) return Code::kArmour;
    base64 += *token;
  }
  std::optional<std::string_view> check = next();
  if (!check) return Code::kArmour;
  for (std::string_view end : tokens_of(kEndLine)) {
    std::optional<std::string_view> token = next();
    if (!token || *token != end) return Code::kArmour;
  }

  std::optional<BlockType> type = type_from_name(values[2]);
  std::optional<std::uint32_t> seq = decimal(values[4]);
  std::optional<std::uint32_t> length = decimal(values[6]);
  if (!is_hex(values[1], 32) || !type || (values[3] != "A" && values[3] != "B") || !seq ||
      *seq == 0 || !is_hex(values[5], 64) || !length || !is_hex(*check, 64)) {
    return Code::kArmour;
  }
  Bytes body;
  if (!from_base64(base64, body) || body.size() != *length) return Code::kArmour;
  block.game = fixed_bytes<16>(values[1]);
  block.type = *type;
  block.player = values[3].front();
  block.seq = *seq;
  block.prev = fixed_bytes<32>(values[5]);
  block.body = std::move(body);
  block.check = fixed_bytes<32>(*check);
  if (block_check(block) != block.check) return Code::kCheck;
  return Code::kNone;
}

}  // namespace

std::string_view type_name(BlockType type) {
  return kBlockTypeNames[static_cast<std::size_t>(type)];
}

std::optional<BlockType> type_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kBlockTypeNames.size(); ++i) {
    if (kBlockTypeNames[i] == name) return static_cast<BlockType>(i);
  }
  return std::nullopt;
}

std::string header_text(const Block& block) {
  const std::array<std::string, kFieldNames.size()> values = {
      std::string(kVersion),
      to_hex(block.game),
      std::string(type_name(block.type)),
      std::string(1, block.player),
      number_text(block.seq),
      to_hex(block.prev),
      number_text(static_cast<std::uint32_t>(block.body.size()))};
  std::string text;
  for (std::size_t field = 0; field < kFieldNames.size(); ++field) {
    text += kFieldNames[field];
    text += ": ";
    text += values[field];
    text += '\n';
  }
  return text;
}

Bytes32 block_check(const Block& block) {
  std::string header = header_text(block);
  return hash32(
      kCheckDomain,
      concat({ByteView(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()),
              block.body}));
}

std::string write_block(Block& block) {
  block.check = block_check(block);
  std::string text(kBeginLine);
  text += '\n';
  text += header_text(block);
  std::string base64 = to_base64(block.body);
  for (std::size_t at = 0; at < base64.size(); at += kBase64LineLength) {
    text += std::string_view(base64).substr(at, kBase64LineLength);
    text += '\n';
  }
  text += kCheckName;
  text += ": ";
  text += to_hex(block.check);
  text += '\n';
  text += kEndLine;
  text += '\n';
  return text;
}

std::vector<ReadItem> read_blocks(std::string_view mail) {
  std::vector<std::string_view> tokens = tokens_of(mail);
  std::vector<ReadItem> items;
  // A block begins at the tokens of the BEGIN line.
  const std::vector<std::string_view> begin = tokens_of(kBeginLine);
  std::size_t at = 0;
  while (at + begin.size() <= tokens.size()) {
    if (!std::equal(begin.begin(), begin.end(), tokens.begin() + static_cast<std::ptrdiff_t>(at))) {
      ++at;
      continue;
    }
    at += begin.size();
    ReadItem item;
    item.code = read_one(tokens, at, item.block);
    bool failed = item.code != Code::kNone;
    items.push_back(std::move(item));
    if (failed) return items;
  }
  if (items.empty()) items.push_back({Code::kArmour, {}});
  return items;
}

}  // namespace tk::sealer
