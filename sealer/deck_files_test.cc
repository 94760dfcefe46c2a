// The sealed game's deck files against the generator's own deck file: the same lines but for
// the card lines left out and the Number line.

#include "sealer/deck_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/deck/catalogue.h"

namespace tk::sealer {
namespace {

// The generator's deck file of `name`, with card c at position 200 + ((c * 7) mod 162) + 1.
std::vector<std::string> generator_lines(const std::string& name, CardPositions& positions) {
  for (int card = 1; card <= kCardCount; ++card) {
    positions[static_cast<std::size_t>(card - 1)] = 201 + (card * 7) % kCardCount;
  }
  std::vector<std::string> lines;
  for (int index = 0; index < kDeckFileLines; ++index) {
    lines.push_back(deck_file_line(index, name, 1.0573935, positions, catalogue()));
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the text does not end with a line end";
  return lines;
}

TEST(SealedDeckFile, IsTheGeneratorsLayoutWithTheSealedNumberLine) {
  GameId game{};
  for (std::size_t k = 0; k < game.size(); ++k) game[k] = static_cast<std::uint8_t>(k);
  CardPositions all{};
  std::vector<std::string> expected = generator_lines("GAME1.DEK", all);
  expected.back() = "Number =      sealed 000102030405060708090a0b0c0d0e0f";
  EXPECT_EQ(lines_of(sealed_deck_text("GAME1.DEK", game, all)), expected);
  // With two cards, their lines alone in card-number order.
  CardPositions two{};
  two[4] = all[4];
  two[99] = all[99];
  std::vector<std::string> fewer(expected.begin(), expected.begin() + 3);
  fewer.push_back(expected[3 + 4]);
  fewer.push_back(expected[3 + 99]);
  fewer.insert(fewer.end(), expected.end() - 5, expected.end());
  EXPECT_EQ(lines_of(sealed_deck_text("GAME1.DEK", game, two)), fewer);
}

}  // namespace
}  // namespace tk::sealer
