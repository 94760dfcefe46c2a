// Taking blocks in the joint seed: every check of transport and content that the exchange can
// meet, each with its code or its skip and the whole state it leaves.

#include "sealer/exchange.h"

#include <gtest/gtest.h>

#include <functional>

#include "sealer/joint_seed.h"
#include "sealer/vectors_test_helper.h"

namespace tk::sealer {
namespace {

using testing::published_player;

// The published exchange, and the states of both players at each point of it.
struct Exchange {
  // The two states before any block. A's already holds the game, which send_block needs for the
  // COMMIT.
  PlayerState a0 = published_player('A');
  PlayerState b0 = published_player('B');
  PlayerState a1, b1, b2,
      a2;  // A after COMMIT; B after reading it; B after ANSWER; A after reading it
  std::string commit, answer, reveal;
  Exchange() {
    // Each step works on a copy of the state before it, so every named state stays as it was at
    // its point and a case can start from any of them.
    a1 = a0;
    commit = send_block(a1, BlockType::kCommit, joint_block_body(a1, BlockType::kCommit));
    b1 = b0;
    take_mail(b1, commit);
    b2 = b1;
    answer = send_block(b2, BlockType::kAnswer, joint_block_body(b2, BlockType::kAnswer));
    a2 = a1;
    take_mail(a2, answer);
    // A's state after the REVEAL serves only to make that block's text, so it is not kept.
    PlayerState a3 = a2;
    reveal = send_block(a3, BlockType::kReveal, joint_block_body(a3, BlockType::kReveal));
  }
};

const Exchange& exchange() {
  // Built on first use and shared by the tests. It is const, so a test has to copy a state before
  // it takes mail into it.
  static const Exchange kExchange;
  return kExchange;
}

// A block as a sender (honest or not) might make it.
std::string forged(const GameId& game, BlockType type, char player, std::uint32_t seq,
                   const Bytes32& prev, Bytes body) {
  // The empty last field is the check, which write_block fills in. A forged block thus has a valid
  // check and gets through the reader to the rule its case is about.
  Block block{game, type, player, seq, prev, std::move(body), {}};
  return write_block(block);
}

GameId published_game() {
  return *exchange().a0.game;
}

Bytes32 check_of(const std::string& text) {
  // Gives the check of the first block in `text`; at(0) throws when the reader returns no item.
  return read_blocks(text).at(0).block.check;
}

// The default of 32 bytes is the length that a COMMIT, ANSWER or REVEAL must have, so a case about
// length passes its own size.
Bytes value(std::uint8_t fill, std::size_t size = 32) {
  return Bytes(size, fill);
}

// `before` and `mail` are functions, so each case gets its own state and text when the test calls
// them. `outcome` and `code` are what the one item of the mail must show.
struct Case {
  const char* name;
  std::function<PlayerState()> before;
  std::function<std::string()> mail;
  Outcome outcome;
  Code code;
  // What the block changes in the state before; nothing changes when it is empty.
  std::function<void(PlayerState&)> change;
};

std::vector<Case> cases() {
  // Refers to the static Exchange, so the lambdas below can still use it after this function has
  // returned.
  const Exchange& x = exchange();
  // The change for a refusal of content: the block joins the chain, the code becomes the dispute,
  // and all else stays. The inner lambda holds `code` by value because it runs after the outer
  // call has ended.
  auto taken_with_dispute = [](Code code) {
    return [code](PlayerState& s) {
      s.read_checks.push_back({});  // filled in below from the block
      s.dispute = code;
    };
  };
  return {
      {"B takes the COMMIT", [&] { return x.b0; }, [&] { return x.commit; }, Outcome::kTaken,
       Code::kNone, [&](PlayerState& s) { s = x.b1; }},
      {"A takes the ANSWER", [&] { return x.a1; }, [&] { return x.answer; }, Outcome::kTaken,
       Code::kNone, [&](PlayerState& s) { s = x.a2; }},
      {"a copy read twice is skipped", [&] { return x.b1; }, [&] { return x.commit; },
       Outcome::kCopySkipped, Code::kNone, nullptr},
      {"one's own block quoted back is skipped", [&] { return x.b2; },
       [&] { return "> " + x.answer; }, Outcome::kOwnSkipped, Code::kNone, nullptr},
      {"a changed character", [&] { return x.b0; },
       [&] {
         std::string t = x.commit;
         // 'v' is base64 too, so the form holds and the check is what refuses the block.
         t[t.find("uClo")] = 'v';
         return t;
       },
       Outcome::kNotRead, Code::kCheck, nullptr},
      {"a block of another game", [&] { return x.a1; },
       [&] {
         GameId other = published_game();
         // Turns the last byte from 0x0f into 0x0e. Player and Seq are right for A's state, which
         // leaves the game as the reason for refusal.
         other[15] ^= 1;
         return forged(other, BlockType::kAnswer, 'B', 1, {}, value(7));
       },
       Outcome::kNotRead, Code::kGame, nullptr},
      {"a block from the wrong player", [&] { return x.b2; },
       [&] { return forged(published_game(), BlockType::kAnswer, 'B', 1, {}, value(7)); },
       Outcome::kNotRead, Code::kPlayer, nullptr},
      {"a gap: the REVEAL before the COMMIT", [&] { return x.b0; }, [&] { return x.reveal; },
       Outcome::kNotRead, Code::kGap, nullptr},
      {"a gap: block 3 after block 1", [&] { return x.b2; },
       [&] {
         // B has read one block, and 3 is greater than 1 + 1. The gap is found before Prev is
         // compared.
         return forged(published_game(), BlockType::kReveal, 'A', 3, check_of(x.reveal), value(7));
       },
       Outcome::kNotRead, Code::kGap, nullptr},
      {"a fork: another block 1", [&] { return x.b2; },
       [&] { return forged(published_game(), BlockType::kCommit, 'A', 1, {}, value(9)); },
       Outcome::kNotRead, Code::kFork, nullptr},
      {"a broken chain: block 2 after another block 1", [&] { return x.b2; },
       [&] {
         Bytes32 prev = check_of(x.commit);
         // Seq 2 is the number due, so the block gets past the tests for copy, fork and gap, and
         // one changed bit in Prev is what stops it.
         prev[0] ^= 1;
         return forged(published_game(), BlockType::kReveal, 'A', 2, prev, value(7));
       },
       Outcome::kNotRead, Code::kChain, nullptr},
      {"a REVEAL that does not open the COMMIT", [&] { return x.b2; },
       [&] {
         // Seq and Prev are right, so the transport checks pass and the content check finds that
         // 32 bytes of 7 do not open the COMMIT.
         return forged(published_game(), BlockType::kReveal, 'A', 2, check_of(x.commit), value(7));
       },
       Outcome::kDisputed, Code::kCommit, taken_with_dispute(Code::kCommit)},
      {"a REVEAL before B's ANSWER", [&] { return x.b1; }, [&] { return x.reveal; },
       Outcome::kDisputed, Code::kOrder, taken_with_dispute(Code::kOrder)},
      {"a second COMMIT", [&] { return x.b2; },
       [&] {
         return forged(published_game(), BlockType::kCommit, 'A', 2, check_of(x.commit), value(7));
       },
       Outcome::kDisputed, Code::kOrder, taken_with_dispute(Code::kOrder)},
      {"a SHUFFLE1 in a joint seed", [&] { return x.b2; },
       [&] {
         // This type goes to refuse_order, which does not look at the body, so its bytes do not
         // matter.
         return forged(published_game(), BlockType::kShuffle1, 'A', 2, check_of(x.commit),
                       value(7, 5216));
       },
       Outcome::kDisputed, Code::kOrder, taken_with_dispute(Code::kOrder)},
      {"a COMMIT of 31 bytes", [&] { return x.b0; },
       [&] { return forged(published_game(), BlockType::kCommit, 'A', 1, {}, value(7, 31)); },
       Outcome::kDisputed, Code::kLength,
       [](PlayerState& s) {
         // take_block takes the game from the first block it records, even when it then refuses
         // the content.
         s.game = published_game();
         s.read_checks.push_back({});
         s.dispute = Code::kLength;
       }},
      {"an ANSWER of 33 bytes", [&] { return x.a1; },
       [&] { return forged(published_game(), BlockType::kAnswer, 'B', 1, {}, value(7, 33)); },
       Outcome::kDisputed, Code::kLength, taken_with_dispute(Code::kLength)},
  };
}

TEST(Exchange, EachCheckOfTheJointSeedGivesItsCodeAndLeavesItsState) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    PlayerState state = c.before();
    // Starts as a copy of the state before, so a case without a change demands that the state is
    // left exactly as it was.
    PlayerState expected = state;
    std::string mail = c.mail();
    if (c.change) {
      c.change(expected);
      // A block taken records its check, whatever its content.
      if (!expected.read_checks.empty() && expected.read_checks.back() == Bytes32{}) {
        // An all-zero last check marks the place that a change left open. The states x.b1 and x.a2
        // end with a real check and are not altered. check_of reads the first block, so the mail
        // of such a case holds just one.
        expected.read_checks.back() = check_of(mail);
      }
    }
    std::vector<MailItem> items = take_mail(state, mail);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].result.outcome, c.outcome);
    EXPECT_EQ(items[0].result.code, c.code) << code_name(items[0].result.code);
    EXPECT_EQ(state, expected);
    // Ties the table of codes to the outcomes: a transport code goes with a block not read, while
    // kNone and the content codes go with the others.
    EXPECT_EQ(is_transport(c.code), c.outcome == Outcome::kNotRead);
  }
}

TEST(Exchange, AContentRefusalEndsTheExchangeWithoutANumber) {
  const Exchange& x = exchange();
  PlayerState b = x.b2;
  // The forged REVEAL follows the COMMIT properly, so it is recorded as A's block 2 although its
  // content is refused.
  take_mail(b, forged(published_game(), BlockType::kReveal, 'A', 2, check_of(x.commit), value(7)));
  EXPECT_EQ(b.dispute, Code::kCommit);
  EXPECT_FALSE(known_seed_number(b));
  EXPECT_FALSE(next_joint_block(b));
  // The true REVEAL, sent after, is a fork of the block taken.
  std::vector<MailItem> items = take_mail(b, x.reveal);
  // Block 2 is already recorded with another check, and the transport checks run in a game in
  // dispute as in any other.
  EXPECT_EQ(items.at(0).result.code, Code::kFork);
}

TEST(Exchange, ReadsAWholeMailSkippingWhatItHasAndStopsAtARefusal) {
  const Exchange& x = exchange();
  PlayerState b = x.b2;
  std::string damaged = x.reveal;
  // 'W' for 'V' is still base64, so the damage shows in the check.
  damaged[damaged.find("Vtg/")] = 'W';
  // The COMMIT again, B's own ANSWER quoted, the damaged REVEAL, then the REVEAL itself.
  std::vector<MailItem> items = take_mail(b, x.commit + "\n> " + x.answer + damaged + x.reveal);
  // Four blocks went in, but the refusal of the third ends the reading, so the good REVEAL behind
  // it gets no item.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].result.outcome, Outcome::kCopySkipped);
  EXPECT_EQ(items[1].result.outcome, Outcome::kOwnSkipped);
  EXPECT_EQ(items[2].result.code, Code::kCheck);
  // Neither a skip nor a refusal leaves a trace in the state, which is why the same REVEAL can be
  // taken from the next mail.
  EXPECT_EQ(b, x.b2);
  // The REVEAL sent again, with the whole exchange quoted around it.
  items = take_mail(b, "> " + x.commit + x.reveal + "> " + x.answer);
  ASSERT_EQ(items.size(), 3u);
  // A block taken does not end the reading, as a refusal does: the quoted ANSWER after it still
  // gets its item.
  EXPECT_EQ(items[1].result.outcome, Outcome::kTaken);
  EXPECT_TRUE(known_seed_number(b));
}

}  // namespace
}  // namespace tk::sealer
