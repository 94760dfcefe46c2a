// A whole game as two players play it: both make the deck from the same number and name, look
// cards up, remove the played ones, look again, and one of them recovers from the backup. Every
// program is the real one, run in plain mode; the deck files, the card output files and the log
// are compared whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/deck_lines.h"
#include "tests/run_program.h"

namespace tk::testing {
namespace {

const std::string kDeck = "GAME1.DEK";

// The card output file that one lookup session writes into a new or overwritten CARDS.TK.
std::string cards_file(const std::vector<std::string>& entries) {
  std::string bytes = "\r\nCARDS From Deckfile <" + kDeck + ">\r\n\r\n";
  for (const std::string& entry : entries) bytes += entry + "\r\n";
  return bytes;
}

// Looks up position 201 and card A5H in file mode; `existing` answers the question that an
// existing CARDS.TK brings.
RunResult look_up(const TempFolder& player, const std::string& existing) {
  return run_program("tkdkview", player.path(), kDeck + "\nF\n\n" + existing + "201\nA5H\n\n");
}

TEST(WholeGame, TwoPlayersKeepTheSameDeckFromTheFirstLookUpToTheRecovery) {
  TempFolder first, second;
  for (const TempFolder* player : {&first, &second}) {
    ASSERT_EQ(run_program("tkdkgen", player->path(), "1\n" + kDeck + "\n").status, 0);
  }
  const std::string deck = first.read(kDeck);
  ASSERT_EQ(second.read(kDeck), deck);
  ASSERT_EQ(deck.size(), 13341u);
  const std::string at_201 = card_line(deck, "201");
  const std::string card_5 = card_line(deck, "A5H");

  // Both cards are found where the shuffle put them.
  ASSERT_EQ(look_up(first, "").status, 0);
  EXPECT_EQ(first.read("CARDS.TK"), cards_file({at_201, card_5}));

  // Both players remove the same two cards; their decks stay identical, card lines only go.
  RunOptions no_comspec;
  no_comspec.unset = {"COMSPEC"};
  for (const TempFolder* player : {&first, &second}) {
    RunResult removed =
        run_program("tkdkdel", player->path(), kDeck + "\nA5H\ny\n201\ny\nq\n", no_comspec);
    ASSERT_EQ(removed.status, 0) << removed.output;
    EXPECT_EQ(player->read("zolddeck.bak"), deck);
    EXPECT_EQ(player->read("cardnum.del"),
              "Cards Removed from " + kDeck + "\r\n\r\nA5H\r\n201\r\n");
  }
  const std::string played = first.read(kDeck);
  EXPECT_EQ(second.read(kDeck), played);
  EXPECT_EQ(played, without_cards(deck, {"201", "A5H"}));

  // The removed cards are no longer found.
  ASSERT_EQ(look_up(first, "O\n").status, 0);
  EXPECT_EQ(first.read("CARDS.TK"),
            cards_file({"201 Not in " + kDeck + ".", "A5H Not in " + kDeck + "."}));

  // A player who removed them by mistake copies the backup back, and finds them again.
  first.write(kDeck, first.read("zolddeck.bak"));
  ASSERT_EQ(look_up(first, "O\n").status, 0);
  EXPECT_EQ(first.read("CARDS.TK"), cards_file({at_201, card_5}));
}

}  // namespace
}  // namespace tk::testing
