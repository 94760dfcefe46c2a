// The table of the exchange's error codes: each code's name, kind and words, written once.

#include "sealer/codes.h"

#include <array>

namespace tk::sealer {

namespace {

// Answers questions about an error code by searching one constant table from its start. entry_of
// finds the row of a code for code_name, code_words and is_transport, which fall back to an empty
// view or false when there is none; code_from_name searches the same rows by name. Nothing here
// changes at run time, and the views returned point at string literals, so they stay valid for the
// whole run.
struct CodeEntry {
  Code code;
  std::string_view name;
  // True for the codes that leave a block unread, which take_block reports as kNotRead; false for
  // those that put the game in dispute.
  bool transport;
  std::string_view words;
};

// One row for each enumerator but kNone. The size has to follow the rows: one row too many does
// not compile, but one too few leaves an element of zeros, which is a row for kNone with an empty
// name, and code_from_name("") would then find it.
constexpr std::array<CodeEntry, 25> kCodes = {{
    {Code::kArmour, "E-ARMOUR", true,
     "no complete block: a header line is missing, misplaced or malformed, the base64 is "
     "damaged, or the block is cut short or mixed with other text"},
    {Code::kVersion, "E-VERSION", true, "the block is of another version of the exchange"},
    {Code::kCheck, "E-CHECK", true, "the block was changed on the way: its check does not match"},
    {Code::kPlayer, "E-PLAYER", true, "the block is not from the other player"},
    {Code::kGame, "E-GAME", true, "the block belongs to another game"},
    {Code::kGap, "E-GAP", true, "earlier blocks of the sender are missing"},
    {Code::kChain, "E-CHAIN", true,
     "the block does not follow the last block read from the sender"},
    {Code::kFork, "E-FORK", true, "the sender made two different blocks with the same number"},
    {Code::kOrder, "E-ORDER", false, "a block of this type is not allowed now"},
    {Code::kLength, "E-LENGTH", false, "the body has the wrong length for its type"},
    {Code::kPurpose, "E-PURPOSE", false, "the purpose of the shares is not H, R or P"},
    {Code::kPosition, "E-POSITION", false, "a position number is outside 201..362"},
    {Code::kPoint, "E-POINT", false, "an element is not a valid element of the group"},
    {Code::kScalar, "E-SCALAR", false, "a proof scalar is not canonical"},
    {Code::kDuplicateEntry, "E-DUPLICATE-ENTRY", false,
     "two entries of a shuffle are equal: a card put in twice"},
    {Code::kShareAgain, "E-SHARE-AGAIN", false,
     "a second share of one position from the same player: a card used twice"},
    {Code::kRule, "E-RULE", false, "a share that the rules of play do not allow for that position"},
    {Code::kShareProof, "E-SHARE-PROOF", false, "the proof of a share fails: a wrong share"},
    {Code::kSlotProof, "E-SLOT-PROOF", false,
     "the proof of a slot fails: a slot that is not a re-keyed entry of the first shuffle"},
    {Code::kNoCard, "E-NO-CARD", false,
     "a proven share opens to no card: the sender's shuffle was tampered with"},
    {Code::kDuplicateCard, "E-DUPLICATE-CARD", false, "a card opened at two positions"},
    {Code::kAuditKey, "E-AUDIT-KEY", false,
     "the revealed seed does not give the sender's public key"},
    {Code::kAuditShuffle, "E-AUDIT-SHUFFLE", false,
     "the revealed seed does not give the sender's shuffle"},
    {Code::kAuditCard, "E-AUDIT-CARD", false,
     "a card seen in play differs from the recomputed deck"},
    {Code::kCommit, "E-COMMIT", false, "the REVEAL does not open the COMMIT"},
}};

const CodeEntry* entry_of(Code code) {
  // Rows are matched by their code and not by their place, so the table need not keep the order of
  // the enumerators.
  for (const CodeEntry& entry : kCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string_view code_name(Code code) {
  const CodeEntry* entry = entry_of(code);
  // kNone has no row and so gives "".
  return entry != nullptr ? entry->name : std::string_view{};
}

// The match is exact, capitals included. "" gives nothing and not kNone, so the name of kNone does
// not lead back to it: whoever reads a stored code must treat the empty name apart.
std::optional<Code> code_from_name(std::string_view name) {
  for (const CodeEntry& entry : kCodes) {
    if (entry.name == name) return entry.code;
  }
  return std::nullopt;
}

std::string_view code_words(Code code) {
  const CodeEntry* entry = entry_of(code);
  return entry != nullptr ? entry->words : std::string_view{};
}

bool is_transport(Code code) {
  const CodeEntry* entry = entry_of(code);
  // False for kNone as well, so false alone does not mean that the content was refused.
  return entry != nullptr && entry->transport;
}

}  // namespace tk::sealer
