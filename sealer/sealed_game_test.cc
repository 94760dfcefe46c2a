// The moves of a sealed game over two players' records: the bodies of the published vectors,
// each receiver check refusing with its code (a cheating sender's bodies made here), the rules
// of play on the sender's side, the audit, and what each player knows.

#include "sealer/sealed_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "sealer/exchange.h"
#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::bytes32;
using testing::vector_body;
using testing::vector_bytes;

using Take = Code (*)(PlayerState&, const Block&);

Take take_of(BlockType type) {
  switch (type) {
    case BlockType::kShuffle1:
      return take_shuffle1;
    case BlockType::kShuffle2:
      return take_shuffle2;
    case BlockType::kShares:
      return take_shares;
    case BlockType::kSlots:
      return take_slots;
    default:
      return take_audit;
  }
}

// Two players' records and the mail between them, content only: each body is taken by the
// receiver's check on a copy of his record, which he keeps only when the check passes.
class Game : public ::testing::Test {
 protected:
  void SetUp() override {
    Bytes id = vector_bytes("inputs", "game_id");
    GameId game{};
    std::copy_n(id.begin(), game.size(), game.begin());
    a_.letter = 'A';
    a_.game = game;
    a_.seed.bytes = bytes32(vector_bytes("inputs", "seed_A"));
    b_.letter = 'B';
    b_.seed.bytes = bytes32(vector_bytes("inputs", "seed_B"));
  }

  PlayerState& other(const PlayerState& sender) { return sender.letter == 'A' ? b_ : a_; }

  // Hands `body` of `type` from `sender` to the other player; returns the receiver's code.
  Code deliver(PlayerState& sender, BlockType type, const Bytes& body) {
    PlayerState& receiver = other(sender);
    Block block;
    block.game = *sender.game;
    block.type = type;
    block.player = sender.letter;
    block.seq = ++seq_[sender.letter == 'A' ? 0 : 1];
    block.body = body;
    mailed_.push_back(body);
    PlayerState next = receiver;
    Code code = take_of(type)(next, block);
    if (code == Code::kNone) receiver = next;
    return code;
  }

  // The sender's move and its delivery, which must pass.
  void shuffle(PlayerState& sender) {
    ASSERT_EQ(shuffle_refusal(sender), "");
    Bytes body = make_shuffle(sender);
    ASSERT_EQ(
        deliver(sender, sender.letter == 'A' ? BlockType::kShuffle1 : BlockType::kShuffle2, body),
        Code::kNone);
  }

  Bytes shares(PlayerState& sender, char purpose, const std::vector<int>& positions) {
    EXPECT_EQ(shares_refusal(sender, purpose, positions), "");
    return make_shares(sender, purpose, positions);
  }

  void give(PlayerState& sender, char purpose, const std::vector<int>& positions) {
    ASSERT_EQ(deliver(sender, BlockType::kShares, shares(sender, purpose, positions)), Code::kNone);
  }

  void prove(const std::vector<int>& positions) {
    ASSERT_EQ(slots_refusal(b_, positions), "");
    ASSERT_EQ(deliver(b_, BlockType::kSlots, make_slots(b_, positions)), Code::kNone);
  }

  void seal() {
    shuffle(a_);
    shuffle(b_);
  }

  int card(const PlayerState& state, int position) {
    return state.positions[static_cast<std::size_t>(position - kFirstPosition)].card;
  }

  // True when some body mailed so far holds `secret` anywhere in it.
  bool mailed(const Bytes32& secret) const {
    return std::any_of(mailed_.begin(), mailed_.end(), [&](const Bytes& body) {
      return std::search(body.begin(), body.end(), secret.begin(), secret.end()) != body.end();
    });
  }

  PlayerState a_;
  PlayerState b_;
  std::uint32_t seq_[2] = {0, 0};
  std::vector<Bytes> mailed_;
};

TEST_F(Game, TheVectorsBodiesAreMadeAndTaken) {
  Bytes first = make_shuffle(a_);
  EXPECT_EQ(first, vector_body("SHUFFLE1 block"));
  ASSERT_EQ(deliver(a_, BlockType::kShuffle1, first), Code::kNone);
  EXPECT_EQ(b_.game, a_.game);
  Bytes second = make_shuffle(b_);
  EXPECT_EQ(second, vector_body("SHUFFLE2 block"));
  ASSERT_EQ(deliver(b_, BlockType::kShuffle2, second), Code::kNone);
  Bytes deal_a = shares(b_, kPurposeDeal, {201});
  EXPECT_EQ(deal_a, vector_body("share: B"));
  ASSERT_EQ(deliver(b_, BlockType::kShares, deal_a), Code::kNone);
  EXPECT_EQ(card(a_, 201), 66);
  EXPECT_EQ(card(b_, 201), 0);
  Bytes slots = make_slots(b_, {206});
  EXPECT_EQ(slots, vector_body("slot proof"));
  ASSERT_EQ(deliver(b_, BlockType::kSlots, slots), Code::kNone);
  Bytes deal_b = shares(a_, kPurposeDeal, {206});
  EXPECT_EQ(deal_b, vector_body("share: A"));
  ASSERT_EQ(deliver(a_, BlockType::kShares, deal_b), Code::kNone);
  EXPECT_EQ(card(b_, 206), 156);
  EXPECT_EQ(card(a_, 206), 0);
}

// The game of the protocol's example: five cards dealt to each, three revealed, one played
// from each hand, then the audits; every card opened is the one the audit shows.
TEST_F(Game, AWholeGameOpensTheTrueCardsAndAuditsOnBothSides) {
  seal();
  give(b_, kPurposeDeal, {201, 202, 203, 204, 205});
  give(b_, kPurposeReveal, {211, 212, 213});
  prove({206, 207, 208, 209, 210});
  give(a_, kPurposeDeal, {206, 207, 208, 209, 210});
  give(a_, kPurposeReveal, {211, 212, 213});
  give(b_, kPurposePlay, {207});
  give(a_, kPurposePlay, {203});
  for (int position : {201, 202, 204, 205}) {
    EXPECT_EQ(knowledge_of(a_, position), Knowledge::kOwnHand);
    EXPECT_EQ(knowledge_of(b_, position), Knowledge::kSealed);
  }
  for (int position : {206, 208, 209, 210}) {
    EXPECT_EQ(knowledge_of(b_, position), Knowledge::kOwnHand);
    EXPECT_EQ(knowledge_of(a_, position), Knowledge::kSealed);
  }
  for (int position : {203, 207, 211, 212, 213}) {
    EXPECT_EQ(knowledge_of(a_, position), Knowledge::kPublic);
    EXPECT_EQ(knowledge_of(b_, position), Knowledge::kPublic);
    EXPECT_EQ(card(a_, position), card(b_, position));
  }
  EXPECT_EQ(knowledge_of(a_, 214), Knowledge::kSealed);
  // Nothing secret has left either player before the audits.
  for (const PlayerState* player : {&a_, &b_}) {
    PlayerSecrets secrets;
    derive_secrets(player->seed.bytes, secrets);
    EXPECT_FALSE(mailed(player->seed.bytes));
    EXPECT_FALSE(mailed(secrets.scalar));
    EXPECT_FALSE(mailed(secrets.nonce_key));
    EXPECT_FALSE(mailed(secrets.joint_value));
  }
  ASSERT_EQ(audit_refusal(a_), "");
  ASSERT_EQ(deliver(a_, BlockType::kAudit, make_audit(a_)), Code::kNone);
  EXPECT_TRUE(mailed(a_.seed.bytes));  // the audit is what reveals it
  EXPECT_FALSE(deck_known(a_));
  EXPECT_FALSE(deck_known(b_));
  ASSERT_EQ(audit_refusal(b_), "");
  ASSERT_EQ(deliver(b_, BlockType::kAudit, make_audit(b_)), Code::kNone);
  ASSERT_TRUE(deck_known(a_));
  ASSERT_TRUE(deck_known(b_));
  std::vector<bool> seen(kDeckSize + 1);
  std::array<int, kDeckSize> deck = audited_deck(a_);
  EXPECT_EQ(audited_deck(b_), deck);
  for (int position = kFirstPosition; position <= kLastPosition; ++position) {
    int c = deck[static_cast<std::size_t>(position - kFirstPosition)];
    EXPECT_FALSE(seen[static_cast<std::size_t>(c)]) << c;
    seen[static_cast<std::size_t>(c)] = true;
    if (card(a_, position) != 0) {
      EXPECT_EQ(card(a_, position), c);
    }
    if (card(b_, position) != 0) {
      EXPECT_EQ(card(b_, position), c);
    }
  }
  EXPECT_EQ(deck[0], 66);
  EXPECT_NE(shares_refusal(a_, kPurposeReveal, {220}), "");
  EXPECT_NE(audit_refusal(a_), "");
}

TEST_F(Game, ARevealSeenByOneIsPublicOnlyOnceBothSharesAreGiven) {
  seal();
  give(b_, kPurposeReveal, {230});
  EXPECT_EQ(knowledge_of(a_, 230), Knowledge::kSeenOnly);
  EXPECT_EQ(knowledge_of(b_, 230), Knowledge::kSealed);
  give(a_, kPurposeReveal, {230});
  EXPECT_EQ(knowledge_of(a_, 230), Knowledge::kPublic);
  EXPECT_EQ(knowledge_of(b_, 230), Knowledge::kPublic);
  // A may reveal first where B has proved the slot.
  prove({240});
  give(a_, kPurposeReveal, {240});
  give(b_, kPurposeReveal, {240});
  EXPECT_EQ(card(a_, 240), card(b_, 240));
  EXPECT_NE(card(a_, 240), 0);
}

TEST_F(Game, TheSenderRefusesWhatTheRulesOfPlayForbid) {
  EXPECT_NE(shuffle_refusal(b_), "");                      // B shuffles after reading A's shuffle
  EXPECT_NE(shares_refusal(a_, kPurposeDeal, {201}), "");  // nothing sealed yet
  seal();
  EXPECT_NE(shuffle_refusal(a_), "");
  EXPECT_NE(shuffle_refusal(b_), "");
  give(b_, kPurposeDeal, {201});
  prove({206});
  struct Case {
    const char* what;
    PlayerState* sender;
    char purpose;
    int position;
  };
  for (const Case& c : {
           Case{"A deals into a slot never proved", &a_, kPurposeDeal, 207},
           Case{"A reveals first without a proof", &a_, kPurposeReveal, 207},
           Case{"A deals a card of his own hand", &a_, kPurposeDeal, 201},
           Case{"A reveals a card of his own hand", &a_, kPurposeReveal, 201},
           Case{"A plays a card never dealt to him", &a_, kPurposePlay, 206},
           Case{"B deals a position twice", &b_, kPurposeDeal, 201},
           Case{"B plays a card never dealt to him", &b_, kPurposePlay, 206},
       }) {
    EXPECT_NE(shares_refusal(*c.sender, c.purpose, {c.position}), "") << c.what;
  }
  EXPECT_NE(slots_refusal(a_, {206}), "");
  EXPECT_EQ(shares_refusal(a_, kPurposeDeal, {206}), "");
  PlayerState disputed = a_;
  disputed.dispute = Code::kShareProof;
  EXPECT_NE(shares_refusal(disputed, kPurposeDeal, {206}), "");
  EXPECT_EQ(audit_refusal(disputed), "");
}

// Each check of a body refuses with its code. A case makes the body a cheat would send, from
// a sealed game where B has dealt 201 to A and revealed 211, and A has dealt 206 to B after
// its slot proof; `before` changes the game first where the case needs it.
TEST_F(Game, EachReceiverCheckRefusesWithItsCode) {
  seal();
  give(b_, kPurposeDeal, {201});
  give(b_, kPurposeReveal, {211});
  prove({206});
  give(a_, kPurposeDeal, {206});
  const PlayerState sealed_a = a_;
  const PlayerState sealed_b = b_;
  auto honest_share = [&](PlayerState& sender, int position) {
    PlayerState copy = sender;
    Bytes body = make_shares(copy, kPurposeReveal, {position});
    return Bytes(body.begin() + 2, body.end());
  };
  // Laid out in a body of its final size: GCC 12 at -O3 sees a false overflow in the growth of
  // a two-byte vector by insertion.
  auto shares_body = [](char purpose, std::initializer_list<Bytes> entries) {
    std::size_t size = 2;
    for (const Bytes& entry : entries) size += entry.size();
    Bytes body(size);
    body[0] = static_cast<std::uint8_t>(purpose);
    body[1] = static_cast<std::uint8_t>(entries.size());
    std::size_t at = 2;
    for (const Bytes& entry : entries) {
      std::copy(entry.begin(), entry.end(), body.begin() + static_cast<std::ptrdiff_t>(at));
      at += entry.size();
    }
    return body;
  };
  struct Case {
    const char* what;
    bool from_a;
    BlockType type;
    std::function<Bytes()> body;
    Code code;
  };
  std::vector<Case> cases = {
      {"a second SHUFFLE2", false, BlockType::kShuffle2,
       [&] { return vector_body("SHUFFLE2 block"); }, Code::kOrder},
      {"SLOTS sent to B", true, BlockType::kSlots, [&] { return make_slots(b_, {207}); },
       Code::kOrder},
      {"an empty SHARES body", true, BlockType::kShares, [] { return Bytes{'R'}; }, Code::kLength},
      {"a purpose not H, R or P", true, BlockType::kShares,
       [&] { return shares_body('X', {honest_share(a_, 220)}); }, Code::kPurpose},
      {"no entries", true, BlockType::kShares,
       [] {
         return Bytes{'R', 0};
       },
       Code::kLength},
      {"a count that does not match", true, BlockType::kShares,
       [&] {
         Bytes body = shares_body('R', {honest_share(a_, 220)});
         body[1] = 2;
         return body;
       },
       Code::kLength},
      {"position 200", true, BlockType::kShares,
       [&] {
         Bytes entry = honest_share(a_, 220);
         entry[0] = 0;
         entry[1] = 200;
         return shares_body('R', {entry});
       },
       Code::kPosition},
      {"one position twice in a block", true, BlockType::kShares,
       [&] {
         return shares_body('R', {honest_share(a_, 211), honest_share(a_, 211)});
       },
       Code::kShareAgain},
      {"a share given again", false, BlockType::kShares,
       [&] { return shares_body('R', {honest_share(b_, 201)}); }, Code::kShareAgain},
      {"H for a position whose share the receiver gave", false, BlockType::kShares,
       [&] { return shares_body('H', {honest_share(b_, 206)}); }, Code::kRule},
      {"R for a position the receiver dealt to the sender", true, BlockType::kShares,
       [&] { return shares_body('R', {honest_share(a_, 201)}); }, Code::kRule},
      {"P for a position the receiver never dealt", false, BlockType::kShares,
       [&] { return shares_body('P', {honest_share(b_, 230)}); }, Code::kRule},
      {"the identity as share", false, BlockType::kShares,
       [&] {
         Bytes entry = honest_share(b_, 230);
         std::fill(entry.begin() + 2, entry.begin() + 34, 0);
         return shares_body('R', {entry});
       },
       Code::kPoint},
      {"a challenge not canonical", false, BlockType::kShares,
       [&] {
         Bytes entry = honest_share(b_, 230);
         std::fill(entry.begin() + 34, entry.begin() + 66, 0xff);
         return shares_body('R', {entry});
       },
       Code::kScalar},
      {"a share of another position", false, BlockType::kShares,
       [&] {
         Bytes entry = honest_share(b_, 231);
         entry[1] = static_cast<std::uint8_t>(230);
         return shares_body('R', {entry});
       },
       Code::kShareProof},
      {"a changed response", false, BlockType::kShares,
       [&] {
         Bytes entry = honest_share(b_, 230);
         entry[66] ^= 1;
         return shares_body('R', {entry});
       },
       Code::kShareProof},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a_ = sealed_a;
    b_ = sealed_b;
    PlayerState& sender = c.from_a ? a_ : b_;
    EXPECT_EQ(deliver(sender, c.type, c.body()), c.code);
  }
}

// An element nobody knows the logarithm of relative to the cards: what a cheat puts in place of
// an entry.
Element stray_element(std::uint8_t tag) {
  Bytes64 hash{};
  hash[0] = tag;
  Scalar x = scalar_from_hash(hash64("stray", hash));
  return multiply_base(x);
}

TEST_F(Game, CheatsInAShuffleAreCaughtByTheirCodes) {
  Bytes first = make_shuffle(a_);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    Code code;
  };
  for (const Case& c : {
           Case{"one byte short", [](Bytes& body) { body.pop_back(); }, Code::kLength},
           Case{"the key the identity",
                [](Bytes& body) { std::fill(body.begin(), body.begin() + 32, 0); }, Code::kPoint},
           Case{"an entry not an element",
                [](Bytes& body) { std::fill(body.begin() + 64, body.begin() + 96, 0xff); },
                Code::kPoint},
           Case{
               "a card put in twice",
               [](Bytes& body) { std::copy_n(body.begin() + 32 * 3, 32, body.begin() + 32 * 100); },
               Code::kDuplicateEntry},
       }) {
    SCOPED_TRACE(c.what);
    Bytes body = first;
    c.change(body);
    seq_[0] = 0;
    EXPECT_EQ(deliver(a_, BlockType::kShuffle1, body), c.code);
    EXPECT_FALSE(b_.pa);
  }
  seq_[0] = 0;
  ASSERT_EQ(deliver(a_, BlockType::kShuffle1, first), Code::kNone);
}

TEST_F(Game, AShuffleOutOfTurnIsRefused) {
  b_.game = a_.game;
  PlayerState early_b = b_;
  early_b.pa = a_.seed.bytes;  // anything: B shuffles only once he holds A's shuffle
  early_b.x1.assign(kDeckSize, stray_element(1));
  Bytes second = make_shuffle(early_b);
  EXPECT_EQ(deliver(b_, BlockType::kShuffle2, second), Code::kOrder);
  // Shares before the deck is sealed: A has sent his shuffle but read none from B.
  PlayerState early = b_;
  early.game = a_.game;
  shuffle(a_);
  EXPECT_EQ(deliver(early, BlockType::kShares, Bytes{'R', 1}), Code::kOrder);
  EXPECT_EQ(deliver(early, BlockType::kSlots, Bytes{1}), Code::kOrder);
  EXPECT_EQ(deliver(early, BlockType::kAudit, Bytes(32, 2)), Code::kOrder);
  seq_[1] = 0;
  shuffle(b_);
  seq_[0] = 0;
  EXPECT_EQ(deliver(a_, BlockType::kShuffle1, shuffle_body(Shuffle{*a_.pa, {}})), Code::kOrder);
}

// A tampered entry opens no card when its position is opened; never opened, only the audit
// finds it.
TEST_F(Game, ATamperedEntryIsCaughtWhenOpenedOrAtTheAudit) {
  PlayerSecrets secrets_b;
  derive_secrets(b_.seed.bytes, secrets_b);
  Bytes first = make_shuffle(a_);
  // A replaces entry 40 by a stray element; B's position holding it is found from B's permutation.
  a_.x1[39] = stray_element(2);
  std::copy_n(a_.x1[39].begin(), 32, first.begin() + 32 * 40);
  ASSERT_EQ(deliver(a_, BlockType::kShuffle1, first), Code::kNone);
  shuffle(b_);
  int position = 0;
  for (int i = 1; i <= kDeckSize; ++i) {
    if (secrets_b.permutation[static_cast<std::size_t>(i - 1)] == 40) position = 200 + i;
  }
  ASSERT_NE(position, 0);
  const PlayerState honest_b = b_;
  give(b_, kPurposeReveal, {position});
  EXPECT_EQ(deliver(a_, BlockType::kShares, shares(a_, kPurposeReveal, {position})), Code::kNoCard);
  // Never opened: B's audit of A's seed finds the entry that the seed does not give.
  b_ = honest_b;
  EXPECT_EQ(deliver(a_, BlockType::kAudit, make_audit(a_)), Code::kAuditShuffle);
}

TEST_F(Game, BsTamperedSlotOpensNoCardForA) {
  shuffle(a_);
  Bytes second = make_shuffle(b_);
  b_.x2[9] = stray_element(3);
  std::copy_n(b_.x2[9].begin(), 32, second.begin() + 32 * 10);
  ASSERT_EQ(deliver(b_, BlockType::kShuffle2, second), Code::kNone);
  EXPECT_EQ(deliver(b_, BlockType::kShares, shares(b_, kPurposeReveal, {210})), Code::kNoCard);
}

// B builds slot 205 from two of A's cards: no slot proof holds for it, A refuses to deal it,
// and if A broke that rule the audit shows B's slot is not what his seed gives.
TEST_F(Game, ASlotBuiltFromTwoCardsIsCaught) {
  shuffle(a_);
  Bytes second = make_shuffle(b_);
  PlayerSecrets secrets_b;
  derive_secrets(b_.seed.bytes, secrets_b);
  b_.x2[4] = multiply(secrets_b.scalar, add(b_.x1[10], b_.x1[20]));
  std::copy_n(b_.x2[4].begin(), 32, second.begin() + 32 * 5);
  ASSERT_EQ(deliver(b_, BlockType::kShuffle2, second), Code::kNone);
  EXPECT_EQ(deliver(b_, BlockType::kSlots, make_slots(b_, {204, 205})), Code::kSlotProof);
  EXPECT_NE(shares_refusal(a_, kPurposeDeal, {205}), "");
  make_shares(a_, kPurposeDeal, {205});  // A breaks the rule; B sees the sum of two cards
  EXPECT_EQ(deliver(b_, BlockType::kAudit, make_audit(b_)), Code::kAuditShuffle);
}

TEST_F(Game, EachSlotsCheckRefusesWithItsCode) {
  seal();
  Bytes honest = make_slots(b_, {206});
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    Code code;
  };
  for (const Case& c : {
           Case{"empty", [](Bytes& body) { body.clear(); }, Code::kLength},
           Case{"no entries", [](Bytes& body) { body.assign(1, 0); }, Code::kLength},
           Case{"one byte more", [](Bytes& body) { body.push_back(0); }, Code::kLength},
           Case{"position 363", [](Bytes& body) { body[1] = 1, body[2] = 363 - 256; },
                Code::kPosition},
           Case{"a scalar not canonical",
                [](Bytes& body) {
                  std::fill(body.begin() + 3 + 64 * 7, body.begin() + 3 + 64 * 7 + 32, 0xff);
                },
                Code::kScalar},
           Case{"the proof of another position", [](Bytes& body) { body[2] = 207; },
                Code::kSlotProof},
           Case{"a changed challenge", [](Bytes& body) { body[3 + 64 * 50] ^= 1; },
                Code::kSlotProof},
       }) {
    SCOPED_TRACE(c.what);
    Bytes body = honest;
    c.change(body);
    EXPECT_EQ(deliver(b_, BlockType::kSlots, body), c.code);
  }
  EXPECT_FALSE(a_.positions[5].proven);
  ASSERT_EQ(deliver(b_, BlockType::kSlots, honest), Code::kNone);
  EXPECT_TRUE(a_.positions[5].proven);
  // A proof for a position already proven is taken again and changes nothing.
  PlayerState before = a_;
  ASSERT_EQ(deliver(b_, BlockType::kSlots, honest), Code::kNone);
  for (std::size_t k = 0; k < a_.positions.size(); ++k) {
    EXPECT_EQ(a_.positions[k].proven, before.positions[k].proven) << k;
    EXPECT_EQ(a_.positions[k].card, before.positions[k].card) << k;
  }
}

TEST_F(Game, TheAuditRefusesAWrongSeedAndAWrongCard) {
  seal();
  give(b_, kPurposeDeal, {201});
  const PlayerState sealed_a = a_;
  const PlayerState sealed_b = b_;
  // A's seed replaced at the audit: his key does not follow from it.
  PlayerState cheat = a_;
  cheat.seed.bytes[0] ^= 1;
  EXPECT_EQ(deliver(cheat, BlockType::kAudit, make_audit(cheat)), Code::kAuditKey);
  b_ = sealed_b;
  EXPECT_EQ(deliver(a_, BlockType::kAudit, Bytes(31, 1)), Code::kLength);
  // A card recorded in play that differs from the deck (a faulty program).
  a_ = sealed_a;
  a_.positions[0].card = a_.positions[0].card == 1 ? 2 : 1;
  EXPECT_EQ(deliver(b_, BlockType::kAudit, make_audit(b_)), Code::kAuditCard);
  a_ = sealed_a;
  b_ = sealed_b;
  ASSERT_EQ(deliver(b_, BlockType::kAudit, make_audit(b_)), Code::kNone);
  PlayerState again = sealed_b;
  EXPECT_EQ(deliver(again, BlockType::kAudit, make_audit(again)), Code::kOrder);
  // Nothing of play is taken after the other's audit.
  PlayerState late = sealed_b;
  EXPECT_EQ(deliver(late, BlockType::kShares, shares(late, kPurposeReveal, {220})), Code::kOrder);
  EXPECT_EQ(deliver(late, BlockType::kSlots, make_slots(late, {220})), Code::kOrder);
}

TEST_F(Game, ACardOpenedAtTwoPositionsIsRefused) {
  seal();
  PlayerState peek = a_;
  PlayerState sender = b_;
  Bytes body = make_shares(sender, kPurposeReveal, {230});
  Block block;
  block.game = *b_.game;
  block.type = BlockType::kShares;
  block.player = 'B';
  block.seq = 2;
  block.body = body;
  ASSERT_EQ(take_shares(peek, block), Code::kNone);
  a_.positions[49].card = peek.positions[29].card;  // as if that card were known at 250
  EXPECT_EQ(take_shares(a_, block), Code::kDuplicateCard);
}

// The whole blocks, armour and chain included, as the vectors print them, each taken by the
// other player's reader.
TEST(VectorBlocks, AreMadeWholeAndTaken) {
  PlayerState a = testing::published_player('A');
  PlayerState b = testing::published_player('B');
  auto pass = [](PlayerState& receiver, const std::string& text) {
    std::vector<MailItem> items = take_mail(receiver, text);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].result.outcome, Outcome::kTaken) << code_name(items[0].result.code);
  };
  std::string text = send_block(a, BlockType::kShuffle1, make_shuffle(a));
  EXPECT_EQ(text, testing::vector_block("SHUFFLE1 block"));
  pass(b, text);
  text = send_block(b, BlockType::kShuffle2, make_shuffle(b));
  EXPECT_EQ(text, testing::vector_block("SHUFFLE2 block"));
  pass(a, text);
  text = send_block(b, BlockType::kShares, make_shares(b, kPurposeDeal, {201}));
  EXPECT_EQ(text, testing::vector_block("share: B"));
  pass(a, text);
  text = send_block(b, BlockType::kSlots, make_slots(b, {206}));
  EXPECT_EQ(text, testing::vector_block("slot proof"));
  pass(a, text);
  text = send_block(a, BlockType::kShares, make_shares(a, kPurposeDeal, {206}));
  EXPECT_EQ(text, testing::vector_block("share: A"));
  pass(b, text);
  EXPECT_EQ(a.positions[0].card, 66);
  EXPECT_EQ(b.positions[5].card, 156);
}

TEST(Positions, ListsAndRangesAscendingEachPositionOnce) {
  struct Case {
    const char* text;
    std::vector<int> positions;
    bool ok;
  };
  for (const Case& c : {
           Case{"201-205", {201, 202, 203, 204, 205}, true},
           Case{"210,201,207", {201, 207, 210}, true},
           Case{"201-203,207", {201, 202, 203, 207}, true},
           Case{"362", {362}, true},
           Case{"201-203,202", {}, false},
           Case{"201,201", {}, false},
           Case{"200", {}, false},
           Case{"363", {}, false},
           Case{"205-201", {}, false},
           Case{"", {}, false},
           Case{"201,", {}, false},
           Case{" 201", {}, false},
           Case{"+201", {}, false},
           Case{"0201", {}, false},
           Case{"201-", {}, false},
       }) {
    std::vector<int> positions{1};
    std::string why = parse_positions(c.text, positions);
    EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
    EXPECT_EQ(positions, c.positions) << c.text;
  }
}

}  // namespace
}  // namespace tk::sealer
