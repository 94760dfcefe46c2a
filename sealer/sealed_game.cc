// The moves of a sealed game and the receiver's checks of their bodies.

#include "sealer/sealed_game.h"

#include <algorithm>
#include <charconv>

namespace tk::sealer {

namespace {

// Moves a two-player sealed card game forward, one player's record at a time. On the sending side
// a refusal function tests the rules, then the matching make function builds the body; the make
// functions dereference optional fields without testing them, so the refusal must come first. On
// the receiving side a take function checks a body and writes its effect into `next` as it goes,
// so the caller passes a copy and keeps it only on kNone. Both sides meet in the position records,
// whose `mine` and `theirs` hold the purpose of each share given. Secrets are derived afresh from
// the seed whenever they are needed, which is what lets the audit replay a shuffle.
PositionRecord& record_of(PlayerState& state, int position) {
  return state.positions[static_cast<std::size_t>(position - kFirstPosition)];
}

const PositionRecord& record_of(const PlayerState& state, int position) {
  return state.positions[static_cast<std::size_t>(position - kFirstPosition)];
}

// Copies at most the list's size: surplus entries are dropped and a short vector leaves the tail
// zeroed. Nothing reports either case, so code that needs a full deck tests the size beforehand.
ElementList element_list(const std::vector<Bytes32>& entries) {
  ElementList list{};
  std::copy_n(entries.begin(), std::min(entries.size(), list.size()), list.begin());
  return list;
}

Shuffle first_shuffle(const PlayerState& state) {
  return Shuffle{state.pa.value_or(Element{}), element_list(state.x1)};
}

Shuffle second_shuffle(const PlayerState& state) {
  return Shuffle{state.pb.value_or(Element{}), element_list(state.x2)};
}

}  // namespace

// The keys are tested as well as the sizes because own_key, other_key and slot_statement
// dereference them unchecked. A player who holds just one shuffle gets false.
bool deck_sealed(const PlayerState& state) {
  return state.kind == Kind::kSealed && state.pa && state.x1.size() == kDeckSize && state.pb &&
         state.x2.size() == kDeckSize;
}

namespace {

// Covers both shuffles, so it has its final value only once the deck is sealed; before that the
// missing parts would go in as default values.
Bytes32 digest_of(const PlayerState& state) {
  return deck_digest(*state.game, first_shuffle(state), second_shuffle(state));
}

const Element& own_key(const PlayerState& state) {
  return state.letter == 'A' ? *state.pa : *state.pb;
}

const Element& other_key(const PlayerState& state) {
  return state.letter == 'A' ? *state.pb : *state.pa;
}

// The statement of the shares of player `player`, whose key is `key`, in the player's deck;
// the position, the slot and the share are each entry's.
ShareStatement share_statement(const PlayerState& state, char player, const Element& key) {
  // The digest is worked out here once per body. Callers then overwrite only the position, slot
  // and share for each entry, and must set all three before proving or verifying.
  ShareStatement statement;
  statement.game_id = *state.game;
  statement.digest = digest_of(state);
  statement.player = player;
  statement.key = key;
  return statement;
}

// The statement of B's slot proofs over A's entries `first`; the position and the slot are each
// entry's.
SlotStatement slot_statement(const PlayerState& state, const ElementList& first) {
  SlotStatement statement;
  statement.game_id = *state.game;
  statement.digest = digest_of(state);
  statement.key = *state.pb;
  // Stores a pointer, not a copy: the caller's list must outlive the statement, so make_slots and
  // take_slots both keep it in a local variable.
  statement.first_entries = &first;
  return statement;
}

const Element& slot_of(const PlayerState& state, int position) {
  return state.x2[static_cast<std::size_t>(position - kFirstPosition)];
}

// Big-endian, with no bounds check: the bytes 1 and 107 give 256 + 107 = 363. Callers compare the
// body length with the entry count before reading.
int read_u16(ByteView bytes, std::size_t at) {
  return bytes[at] << 8 | bytes[at + 1];
}

Bytes32 read_32(ByteView bytes, std::size_t at) {
  Bytes32 value;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 32, value.begin());
  return value;
}

void append(Bytes& out, ByteView bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string position_words(int position, std::string_view why) {
  return "position " + std::to_string(position) + ": " + std::string(why);
}

// Why a player may give no share, slot proof or anything else of play now; empty when he may.
std::string play_refusal(const PlayerState& state) {
  // The kind is tested before the deck because deck_sealed is also false for another kind of
  // exchange, and the player would then be told to wait for shuffles.
  if (state.kind != Kind::kSealed) return "this is not a sealed game";
  if (!deck_sealed(state)) return "the deck is not sealed yet: both shuffles come first";
  if (state.dispute != Code::kNone) return "the game is in dispute: only the audit is left";
  if (state.audit_sent) return "you have sent your audit: the game is over for you";
  if (state.audit_read) return "the other player has sent his audit: the game is over";
  return "";
}

// The card at index `index` (1..162) once the player's own permutation and the other's are
// known: A's permutation is the first, B's the second.
int card_of_both(const PlayerState& state, const PlayerSecrets& own, const PlayerSecrets& other,
                 int index) {
  // The order of the two permutations matters, not whose record this is: both branches pass A's
  // first, so both players compute the same card for an index.
  return state.letter == 'A' ? card_at(index, own.permutation, other.permutation)
                             : card_at(index, other.permutation, own.permutation);
}

// The shuffle body's key and entries, each checked valid and the entries distinct.
Code read_shuffle(const Block& block, Element& key, std::vector<Bytes32>& entries) {
  // The exact length is settled first because read_32 checks no bounds. The key fills bytes 0 to
  // 31 and entry k starts at 32 * k, so entry 162 starts at byte 5184.
  if (block.body.size() != kShuffleBodyBytes) return Code::kLength;
  key = read_32(block.body, 0);
  if (!is_valid_element(key)) return Code::kPoint;
  entries.clear();
  for (int k = 1; k <= kDeckSize; ++k) {
    Element entry = read_32(block.body, 32 * static_cast<std::size_t>(k));
    if (!is_valid_element(entry)) return Code::kPoint;
    // Equal entries would put one card in the deck twice. A failure here or above leaves `entries`
    // partly filled, which is harmless only because the caller drops the record.
    if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
      return Code::kDuplicateEntry;
    }
    entries.push_back(entry);
  }
  return Code::kNone;
}

}  // namespace

// Marks each named position in a table and reads the table back at the end, so "210,201,207" comes
// out as 201, 207, 210. Any error leaves `positions` empty.
std::string parse_positions(std::string_view text, std::vector<int>& positions) {
  positions.clear();
  std::array<bool, kDeckSize> named{};
  // The three-digit limit refuses "0201", and from_chars itself accepts neither a leading space
  // nor a plus sign. Requiring `end` to reach the last character refuses trailing text.
  auto number = [](std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > 3) return false;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() &&
           value >= kFirstPosition && value <= kLastPosition;
  };
  const std::string range_words = " is no position from 201 to 362, nor a range";
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string_view item =
        text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    std::size_t dash = item.find('-');
    int first = 0;
    int last = 0;
    // The comma expression copies a single position into `last` and yields true, so one position
    // is handled as a range of one. Only the first dash splits: "201-203-205" leaves "203-205",
    // which is too long for a number.
    bool ok = dash == std::string_view::npos
                  ? number(item, first) && (last = first, true)
                  : number(item.substr(0, dash), first) && number(item.substr(dash + 1), last) &&
                        first <= last;
    if (!ok) {
      positions.clear();
      // Built by appending: GCC 12 at -O3 sees a false overlap in a literal joined to a string.
      std::string words = "\"";
      words += item;
      words += '"';
      words += range_words;
      return words;
    }
    for (int position = first; position <= last; ++position) {
      // The index lies in 0..161 because both ends of the range passed `number`. The table spans
      // all items, so "201-203,202" is refused at 202.
      bool& seen = named[static_cast<std::size_t>(position - kFirstPosition)];
      if (seen) {
        positions.clear();
        return "position " + std::to_string(position) + " is named twice";
      }
      seen = true;
    }
    // The loop ends after the item with no comma behind it, not at the end of the text; "201,"
    // therefore still yields an empty last item, which is refused.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  for (int k = 0; k < kDeckSize; ++k) {
    if (named[static_cast<std::size_t>(k)]) positions.push_back(kFirstPosition + k);
  }
  return "";
}

std::string shuffle_refusal(const PlayerState& state) {
  if (state.dispute != Code::kNone) return "the game is in dispute: only the audit is left";
  if (state.kind == Kind::kJoint) return "this exchange is a joint seed, not a sealed game";
  if (!state.game) return "the game has no id yet: read the other player's shuffle first";
  if (state.letter == 'A') {
    if (state.pa || !state.sent.empty()) return "you have made your shuffle already";
    // The points depend on the game id alone, and take_shuffle1 makes the same test, so a shuffle
    // over unusable points would be refused by B anyway.
    if (!card_points_usable(card_points(*state.game))) {
      return "this game id gives no usable card points: start a new game";
    }
    return "";
  }
  // For B, `pa` is the other player's key and `x1` the input of his own shuffle, whereas for A a
  // set `pa` means that he has already shuffled.
  if (!state.pa) return "read the other player's shuffle first";
  if (state.pb || !state.sent.empty()) return "you have made your shuffle already";
  return "";
}

// Uses nothing but the seed and public input, so audit_other can repeat it exactly. The result is
// stored in the sender's own record as well as returned, since later statements are built over it.
Bytes make_shuffle(PlayerState& state) {
  PlayerSecrets secrets;
  derive_secrets(state.seed.bytes, secrets);
  Shuffle shuffle;
  if (state.letter == 'A') {
    shuffle = shuffle_first(card_points(*state.game), secrets);
    state.pa = shuffle.key;
    state.x1.assign(shuffle.entries.begin(), shuffle.entries.end());
  } else {
    shuffle = shuffle_second(element_list(state.x1), secrets);
    state.pb = shuffle.key;
    state.x2.assign(shuffle.entries.begin(), shuffle.entries.end());
  }
  // B's record already has this kind from take_shuffle1; A's gets it here, and take_shuffle2
  // answers kOrder without it.
  state.kind = Kind::kSealed;
  return shuffle_body(shuffle);
}

// Checks every position before anything is made, so one bad position refuses the whole list.
// Repeats within the list are not looked for: the positions must be distinct, as parse_positions
// returns them, or the receiver answers kShareAgain.
std::string shares_refusal(const PlayerState& state, char purpose,
                           const std::vector<int>& positions) {
  if (std::string why = play_refusal(state); !why.empty()) return why;
  if (positions.empty() || positions.size() > kDeckSize) return "name from 1 to 162 positions";
  for (int position : positions) {
    const PositionRecord& record = record_of(state, position);
    if (record.mine != 0)
      return position_words(position, "you have given your share of it already");
    if (purpose == kPurposeDeal && record.theirs != 0) {
      return position_words(position, "its card is open to you, so it cannot be dealt");
    }
    // In practice this catches a card dealt to the player. A position the other player has played
    // was dealt by this player, so `mine` is set and the first test has already returned.
    if (purpose == kPurposeReveal && record.theirs != 0 && record.theirs != kPurposeReveal) {
      return position_words(position, "it is a card of your hand: play it instead");
    }
    if (purpose == kPurposePlay && record.theirs != kPurposeDeal) {
      return position_words(position, "it is not a card of your hand");
    }
    // A slot that B built from two of A's cards would show B their sum once A gave his share. A
    // therefore waits for a slot proof or for B's own share, both of which set `proven` in his
    // record.
    if (state.letter == 'A' && !record.proven) {
      return position_words(position,
                            "the other player has not proved its slot (he sends SLOTS for it, or "
                            "his share of it, first)");
    }
  }
  return "";
}

Bytes make_shares(PlayerState& state, char purpose, const std::vector<int>& positions) {
  PlayerSecrets secrets;
  derive_secrets(state.seed.bytes, secrets);
  ShareStatement statement = share_statement(state, state.letter, own_key(state));
  // The count fits in one byte because shares_refusal allows at most 162 positions. Each entry is
  // then 2 + 32 + 32 + 32 = 98 bytes, so five positions make a body of 492.
  Bytes body{static_cast<std::uint8_t>(purpose), static_cast<std::uint8_t>(positions.size())};
  body.reserve(2 + kShareEntryBytes * positions.size());
  for (int position : positions) {
    statement.position = position;
    statement.slot = slot_of(state, position);
    statement.share = make_share(secrets.scalar, statement.slot);
    ShareProof proof = prove_share(statement, secrets);
    append(body, u16(static_cast<unsigned>(position)));
    append(body, statement.share);
    append(body, proof.c);
    append(body, proof.s);
    // Recorded when the body is made, not when it arrives: a caller that does not send the body
    // must discard this record too, or the share counts as given.
    record_of(state, position).mine = purpose;
  }
  return body;
}

// Earlier proofs are not looked up, so a position may be proved again; take_slots accepts the
// repeat and it changes nothing.
std::string slots_refusal(const PlayerState& state, const std::vector<int>& positions) {
  if (state.letter != 'B') return "only player B proves slots";
  if (std::string why = play_refusal(state); !why.empty()) return why;
  if (positions.empty() || positions.size() > kDeckSize) return "name from 1 to 162 positions";
  return "";
}

Bytes make_slots(const PlayerState& state, const std::vector<int>& positions) {
  PlayerSecrets secrets;
  derive_secrets(state.seed.bytes, secrets);
  ElementList first = element_list(state.x1);
  SlotStatement statement = slot_statement(state, first);
  Bytes body{static_cast<std::uint8_t>(positions.size())};
  body.reserve(1 + kSlotEntryBytes * positions.size());
  for (int position : positions) {
    statement.position = position;
    statement.slot = slot_of(state, position);
    // The permutation holds 1-based entry numbers. For position 206 it is read at index 5, and a
    // value of 40 there means that the slot was made from `x1[39]`.
    int entry = secrets.permutation[static_cast<std::size_t>(position - kFirstPosition)];
    append(body, u16(static_cast<unsigned>(position)));
    append(body, slot_proof_bytes(prove_slot(statement, secrets, entry)));
  }
  return body;
}

// Unlike play_refusal this ignores a dispute and does not ask for both shuffles: the player needs
// only a shuffle of his own, so the audit stays open when play has stopped.
std::string audit_refusal(const PlayerState& state) {
  if (state.kind != Kind::kSealed) return "this is not a sealed game";
  if (state.audit_sent) return "you have sent your audit already";
  if (state.letter == 'A' ? !state.pa : !state.pb) return "you have made no shuffle to audit";
  return "";
}

// The seed yields all of the player's secrets, so this has to be his last move; the flag makes
// play_refusal and audit_refusal turn down whatever he tries next.
Bytes make_audit(PlayerState& state) {
  state.audit_sent = true;
  return Bytes(state.seed.bytes.begin(), state.seed.bytes.end());
}

Code take_shuffle1(PlayerState& next, const Block& block) {
  if (next.letter != 'B' || block.seq != 1 || next.kind != Kind::kNone || next.pa) {
    return Code::kOrder;
  }
  // Reads the id from the block, since B's record may hold none yet; B adopts that id below, once
  // the whole body has passed.
  if (!card_points_usable(card_points(block.game))) return Code::kPoint;
  Element key;
  if (Code code = read_shuffle(block, key, next.x1); code != Code::kNone) return code;
  next.game = block.game;
  next.pa = key;
  next.kind = Kind::kSealed;
  return Code::kNone;
}

Code take_shuffle2(PlayerState& next, const Block& block) {
  // Sequence 1 makes this B's first block. A must already hold his own shuffle, and an empty `pb`
  // rules out a second SHUFFLE2.
  if (next.letter != 'A' || block.seq != 1 || next.kind != Kind::kSealed || !next.pa ||
      next.x1.size() != kDeckSize || next.pb) {
    return Code::kOrder;
  }
  Element key;
  if (Code code = read_shuffle(block, key, next.x2); code != Code::kNone) return code;
  next.pb = key;
  return Code::kNone;
}

// Entries are checked and recorded one by one, so a failure at the third leaves the first two
// written in `next`. The order of the checks decides which code a body with several faults gets.
Code take_shares(PlayerState& next, const Block& block) {
  if (!deck_sealed(next) || next.audit_read) return Code::kOrder;
  ByteView body = block.body;
  if (body.size() < 2) return Code::kLength;
  char purpose = static_cast<char>(body[0]);
  if (purpose != kPurposeDeal && purpose != kPurposeReveal && purpose != kPurposePlay) {
    return Code::kPurpose;
  }
  std::size_t count = body[1];
  if (count < 1 || count > kDeckSize || body.size() != 2 + kShareEntryBytes * count) {
    return Code::kLength;
  }
  PlayerSecrets secrets;
  derive_secrets(next.seed.bytes, secrets);
  ElementList first = element_list(next.x1);
  ElementList points{};
  // Only B needs the card points: A opens a share with his own entries and permutation, B with his
  // scalar and these points.
  if (next.letter == 'B') points = card_points(*next.game);
  ShareStatement statement = share_statement(next, other_letter(next.letter), other_key(next));
  for (std::size_t n = 0; n < count; ++n) {
    std::size_t at = 2 + kShareEntryBytes * n;
    int position = read_u16(body, at);
    if (position < kFirstPosition || position > kLastPosition) return Code::kPosition;
    PositionRecord& record = record_of(next, position);
    // Because `theirs` is set at the end of each round, this also catches a position named twice
    // within one block.
    if (record.theirs != 0) return Code::kShareAgain;
    // Mirrors shares_refusal from the other side, as the receiver's `mine` is the sender's
    // `theirs`. A deal needs a position whose share the receiver has not given, a reveal one he
    // did not deal to the sender, and a play one he did.
    bool allowed = purpose == kPurposeDeal     ? record.mine == 0
                   : purpose == kPurposeReveal ? record.mine != kPurposeDeal
                                               : record.mine == kPurposeDeal;
    if (!allowed) return Code::kRule;
    statement.position = position;
    // The slot comes from the receiver's own copy of the deck, not from the body, so a valid share
    // of position 231 relabelled 230 fails its proof.
    statement.slot = slot_of(next, position);
    statement.share = read_32(body, at + 2);
    if (!is_valid_element(statement.share)) return Code::kPoint;
    ShareProof proof{read_32(body, at + 34), read_32(body, at + 66)};
    if (!is_canonical_scalar(proof.c) || !is_canonical_scalar(proof.s)) return Code::kScalar;
    if (!verify_share(statement, proof)) return Code::kShareProof;
    std::optional<int> card = next.letter == 'A'
                                  ? open_by_first(statement.share, first, secrets.permutation)
                                  : open_by_second(secrets.scalar, statement.share, points);
    // A valid proof shows only that the share fits the slot. If an entry was replaced by a stray
    // element, the share verifies but matches no card, and that surfaces here.
    if (!card) return Code::kNoCard;
    // Unopened positions hold card 0, which no opened card equals, so this position cannot match
    // itself.
    if (std::any_of(next.positions.begin(), next.positions.end(),
                    [&](const PositionRecord& other) { return other.card == *card; })) {
      return Code::kDuplicateCard;
    }
    record.theirs = purpose;
    record.card = *card;
    // B's share has just opened to one of A's cards, which tells A as much as a slot proof would,
    // so he may now give his own share here.
    if (next.letter == 'A') record.proven = true;
  }
  return Code::kNone;
}

// Addressed to A alone, because the slots are B's work. Setting `proven` is the sole effect: no
// card is opened and no share is recorded.
Code take_slots(PlayerState& next, const Block& block) {
  if (next.letter != 'A' || !deck_sealed(next) || next.audit_read) return Code::kOrder;
  ByteView body = block.body;
  if (body.empty()) return Code::kLength;
  std::size_t count = body[0];
  if (count < 1 || count > kDeckSize || body.size() != 1 + kSlotEntryBytes * count) {
    return Code::kLength;
  }
  ElementList first = element_list(next.x1);
  SlotStatement statement = slot_statement(next, first);
  for (std::size_t n = 0; n < count; ++n) {
    std::size_t at = 1 + kSlotEntryBytes * n;
    int position = read_u16(body, at);
    if (position < kFirstPosition || position > kLastPosition) return Code::kPosition;
    SlotProof proof = slot_proof_from(body.subspan(at + 2, kSlotProofBytes));
    if (!slot_proof_canonical(proof)) return Code::kScalar;
    statement.position = position;
    statement.slot = slot_of(next, position);
    if (!verify_slot(statement, proof)) return Code::kSlotProof;
    record_of(next, position).proven = true;
  }
  return Code::kNone;
}

Code take_audit(PlayerState& next, const Block& block) {
  // Asks for the sender's shuffle rather than a sealed deck: B can audit A after reading SHUFFLE1,
  // even if he never made a shuffle himself.
  bool holds_senders_shuffle =
      next.kind == Kind::kSealed && (next.letter == 'A' ? next.pb && next.x2.size() == kDeckSize
                                                        : next.pa && next.x1.size() == kDeckSize);
  if (!holds_senders_shuffle || next.audit_read) return Code::kOrder;
  if (block.body.size() != 32) return Code::kLength;
  Bytes32 seed = read_32(block.body, 0);
  // Runs before the seed is stored, so `audit_read` and `other_seed` are set together and only for
  // a seed that passed.
  if (Code code = audit_other(next, seed); code != Code::kNone) return code;
  next.audit_read = true;
  next.other_seed = seed;
  return Code::kNone;
}

Code audit_other(const PlayerState& state, const Bytes32& other_seed) {
  PlayerSecrets other;
  derive_secrets(other_seed, other);
  // The zero scalar is ruled out first, so public_key is never called with it. Dereferencing the
  // other key relies on take_audit having found it present.
  if (other.scalar == Scalar{} || public_key(other.scalar) != other_key(state)) {
    return Code::kAuditKey;
  }
  // Repeats the other player's shuffle from the input he had: the card points for A, A's entries
  // for B. Any entry altered after the shuffle shows up here, even if its position was never
  // opened.
  Shuffle redone = state.letter == 'B' ? shuffle_first(card_points(*state.game), other)
                                       : shuffle_second(element_list(state.x1), other);
  const std::vector<Bytes32>& sent = state.letter == 'B' ? state.x1 : state.x2;
  if (!std::equal(redone.entries.begin(), redone.entries.end(), sent.begin(), sent.end())) {
    return Code::kAuditShuffle;
  }
  // With one shuffle missing no position can have been opened, so there are no cards to compare.
  if (!deck_sealed(state)) return Code::kNone;
  PlayerSecrets own;
  derive_secrets(state.seed.bytes, own);
  for (int index = 1; index <= kDeckSize; ++index) {
    int card = state.positions[static_cast<std::size_t>(index - 1)].card;
    // Card 0 marks a position this player never opened, and it is skipped. Each opened card must
    // equal the one that both permutations give.
    if (card != 0 && card != card_of_both(state, own, other, index)) return Code::kAuditCard;
  }
  return Code::kNone;
}

Knowledge knowledge_of(const PlayerState& state, int position) {
  const PositionRecord& record = record_of(state, position);
  // The public cases come first because an earlier deal stays on record: a player who was dealt
  // 203 and played it has `theirs` as deal and `mine` as play, and would otherwise be told it is
  // still in his hand.
  if (record.mine == kPurposePlay || record.theirs == kPurposePlay ||
      (record.mine == kPurposeReveal && record.theirs == kPurposeReveal)) {
    return Knowledge::kPublic;
  }
  if (record.theirs == kPurposeDeal) return Knowledge::kOwnHand;
  if (record.theirs == kPurposeReveal) return Knowledge::kSeenOnly;
  return Knowledge::kSealed;
}

bool deck_known(const PlayerState& state) {
  // `other_seed` is tested on its own because audited_deck dereferences it without a check.
  return state.audit_sent && state.audit_read && state.other_seed && deck_sealed(state);
}

// Derives both permutations again instead of reading the recorded cards, so positions never opened
// are filled in too, and both players get the same array.
std::array<int, kDeckSize> audited_deck(const PlayerState& state) {
  PlayerSecrets own;
  derive_secrets(state.seed.bytes, own);
  PlayerSecrets other;
  derive_secrets(*state.other_seed, other);
  std::array<int, kDeckSize> deck{};
  for (int index = 1; index <= kDeckSize; ++index) {
    deck[static_cast<std::size_t>(index - 1)] = card_of_both(state, own, other, index);
  }
  return deck;
}

}  // namespace tk::sealer
