// The card catalogue line by line: lines that must stand exactly, the column layout, the ranges
// of the values, the card texts, and no key that a lookup could find in the wrong line.

#include "common/deck/catalogue.h"

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tk {
namespace {

// The number is not padded, and the "A" and "H" around it make it usable as a search key: "A1H"
// does not occur in "A11H" or "A21H", while a bare "1" would.
std::string card_number(int card) {
  return "A" + std::to_string(card) + "H";
}

// Columns counted from 1, as the line layout is described.
std::string columns(std::string_view line, int first, int last) {
  // Both ends are included, hence the + 1: columns 32 to 33 become substr(31, 2). substr() throws
  // when the start lies beyond the end of the line.
  return std::string(line.substr(first - 1, last - first + 1));
}

std::string card_text(std::string_view line) {
  std::string text = columns(line, 1, 29);
  // For a text of blanks only, find_last_not_of() gives npos, and npos + 1 wraps to 0, so the
  // result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string trimmed(const std::string& field) {
  std::size_t start = field.find_first_not_of(' ');
  // Only leading blanks go, so a value that is not right-aligned keeps its trailing blank and
  // matches no allowed form. The npos case is split off because substr(npos) would throw.
  return start == std::string::npos ? "" : field.substr(start);
}

std::string value_field(std::string_view line, int k) {
  // Value k counts from 1: k = 1 gives columns 37 to 39 and k = 10 gives 64 to 66.
  return columns(line, 34 + 3 * k, 36 + 3 * k);
}

// Builds the allowed texts of a value rather than numbers, because "-0" and "0" must stay
// distinct. signed_range(1, 2, false) gives "1", "-1", "2" and "-2"; from 0 with `negative_zero`
// set, "0" and "-0" join them.
std::set<std::string> signed_range(int low, int high, bool negative_zero) {
  std::set<std::string> texts;
  for (int v = low; v <= high; ++v) {
    texts.insert(std::to_string(v));
    if (v > 0 || negative_zero) texts.insert("-" + std::to_string(v));
  }
  return texts;
}

TEST(CatalogueTest, QuotedLinesStandExactly) {
  const std::map<int, std::string_view> quoted = {
      {1, "Move +1                         6  (  1  1  1  1  1  1  1  1  1  1 )   A1H "},
      {2, "Move +1                         5  (  1  2  2  2  2  2  2  2  2  2 )   A2H "},
      {3, "Move +1 - Ford                  5  ( -1 -1  3  3  3  3  3  3  3  3 )   A3H "},
      {4, "Woods -2*                       3  ( -1 -2 -1  4  4  4  4  4  4  4 )   A4H "},
      {14, "Move +1 (R,G)                  -0  ( -1  2  2  2  4  2 -7 -6 -5 -4 )  A14H "},
      {51, "Ra 2(A,G) /Cn -1(R) - Rd(A,G)   1  (  1 -1  3  3  1  3  2  3  6  1 )  A51H "},
      {100, "Fire 5/14                       0  ( -1 -2 -1 -4 -5 -4  2  4  1  0 ) A100H "},
      {118, "Gully NA/-2*                    3  ( -1 -2 -1  2 -3  4  6  6  7  8 ) A118H "},
      {144, "Sniper KIA: 5-6, PIN: 3-4       0  ( -1 -2 -3  4  4  6  4  8  9  4 ) A144H "},
      {158, "Move +1(G,R) / Smoke -1/-1(A)   4  ( -1 -2 -2  2  3  2  4 -6  5  8 ) A158H "},
      {160, "Rally All                       0  ( -1  2 -1 -4 -5  4  6  8  7  0 ) A160H "},
      {161, "Move +1 (R) / Concealed -1     -3  (  1  1 -2 -1 -1  5  7  1  8  1 ) A161H "},
      {162, "Move +1 (R) / Concealed -1     -4  ( -1  2 -3 -2 -2  6  1  2  9  2 ) A162H "},
  };
  // The quoted texts are written out apart from the table, so an accidental edit to one of these
  // rows shows as a difference here.
  for (const auto& [card, line] : quoted) EXPECT_EQ(catalogue_line(card), line) << card;
}

TEST(CatalogueTest, EveryLineFollowsTheColumnLayout) {
  const std::set<std::string> rn_forms = signed_range(0, 6, true);
  for (int card = 1; card <= kCardCount; ++card) {
    std::string_view line = catalogue_line(card);
    SCOPED_TRACE(std::string(line));
    // An ASSERT, not an EXPECT: the checks below read fixed columns, which would throw on a line
    // that is too short.
    ASSERT_EQ(line.size(), static_cast<std::size_t>(kCardLineWidth));
    for (char ch : line) EXPECT_TRUE(ch >= 32 && ch <= 126) << int(ch);
    EXPECT_NE(line[0], ' ');  // the card text is left-aligned
    EXPECT_EQ(columns(line, 30, 31), "  ");
    std::string rn = columns(line, 32, 33);
    EXPECT_TRUE(rn_forms.count(trimmed(rn)) && std::isdigit(static_cast<unsigned char>(rn[1])))
        << "RN '" << rn << "'";
    EXPECT_EQ(columns(line, 34, 36), "  (");
    for (int k = 1; k <= 10; ++k) {
      std::string field = value_field(line, k);
      EXPECT_TRUE(field[0] == ' ' && (field[1] == ' ' || field[1] == '-') &&
                  std::isdigit(static_cast<unsigned char>(field[2])))
          << "value " << k << " '" << field << "'";
    }
    EXPECT_EQ(columns(line, 67, 69), " ) ");
    std::string number = card_number(card);
    // The field is five wide, so A1H needs two blanks before it and A162H none.
    EXPECT_EQ(columns(line, 70, 74), std::string(5 - number.size(), ' ') + number);
    EXPECT_EQ(line.back(), ' ');
  }
}

TEST(CatalogueTest, ValuesLieInTheirRanges) {
  for (int card = 1; card <= kCardCount; ++card) {
    std::string_view line = catalogue_line(card);
    for (int k = 1; k <= 10; ++k) {
      // Value k runs up to k in size, with either sign and no zero, so the third may be -3 to 3
      // but not 0. The tenth breaks the pattern: it runs from 0 to 9 and may also be "-0".
      std::set<std::string> allowed = k < 10 ? signed_range(1, k, false) : signed_range(0, 9, true);
      EXPECT_TRUE(allowed.count(trimmed(value_field(line, k))))
          << "card " << card << " value " << k << " '" << value_field(line, k) << "'";
    }
  }
}

TEST(CatalogueTest, RnFormsHaveTheirCounts) {
  std::map<std::string, int> counts;
  for (std::string_view line : catalogue()) ++counts[trimmed(columns(line, 32, 33))];
  const std::map<std::string, int> expected = {
      {"0", 22},  {"-0", 22}, {"1", 18}, {"-1", 18}, {"2", 14}, {"-2", 14}, {"3", 11},
      {"-3", 11}, {"4", 8},   {"-4", 8}, {"5", 5},   {"-5", 5}, {"6", 3},   {"-6", 3},
  };
  // Comparing whole maps also catches a form that is not listed. The expected counts add up to
  // 162, one for each card.
  EXPECT_EQ(counts, expected);
}

TEST(CatalogueTest, CardTextsHaveTheirTypeWordsAndVariety) {
  std::map<std::string, int> first_words;
  std::set<std::string> texts;
  for (std::string_view line : catalogue()) {
    std::string text = card_text(line);
    texts.insert(text);
    ++first_words[text.substr(0, text.find(' '))];
  }
  const std::map<std::string, int> expected = {
      {"Fire", 48},  {"Move", 30}, {"Rally", 19},    {"Concealed", 14}, {"Building", 8},
      {"Brush", 6},  {"Woods", 5}, {"Smoke", 4},     {"Sniper", 4},     {"Ra", 3},
      {"Gully", 3},  {"Wall", 3},  {"Wire", 3},      {"Hill", 3},       {"Hero", 2},
      {"Stream", 2}, {"Marsh", 2}, {"Minefield", 2}, {"Pillbox", 1},
  };
  EXPECT_EQ(first_words, expected);
  EXPECT_EQ(texts.size(), 93u);
}

TEST(CatalogueTest, AsterisksMarkTerrainValuesOfTheNamedCardsOnly) {
  std::vector<int> marked;
  for (int card = 1; card <= kCardCount; ++card) {
    std::string_view line = catalogue_line(card);
    std::size_t star = line.find('*');
    if (star == std::string_view::npos) continue;
    marked.push_back(card);
    // Index 28 is column 29, the last of the card text, so an asterisk may not stand among the
    // values.
    EXPECT_LT(star, 29u) << card;
    EXPECT_TRUE(star > 0 && std::isdigit(static_cast<unsigned char>(line[star - 1]))) << card;
    EXPECT_EQ(line.find('*', star + 1), std::string_view::npos) << card;
  }
  // The cards were visited in rising order, so the list compares directly, and both a missing and
  // an additional asterisk fail.
  EXPECT_EQ(marked,
            (std::vector<int>{4, 22, 25, 118, 119, 121, 122, 124, 125, 142, 145, 146, 147, 149}));
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// True when the text holds "A", one or more digits and "H" in a row.
bool holds_card_number_text(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != 'A') continue;
    std::size_t end = at + 1;
    while (end < text.size() && is_digit(text[end])) ++end;
    // `end` has moved past at + 1 only if a digit followed the "A", so the "A" in "(A,G)" does not
    // count.
    if (end > at + 1 && end < text.size() && text[end] == 'H') return true;
  }
  return false;
}

// True when the text holds three digits in a row.
bool holds_three_digits(std::string_view text) {
  int run = 0;
  for (char c : text) {
    // Any other character resets the count: "4/10" has runs of one and two digits, not one of
    // three.
    run = is_digit(c) ? run + 1 : 0;
    if (run == 3) return true;
  }
  return false;
}

TEST(CatalogueTest, CardNumbersAndPositionKeysCannotBeFoundInTheWrongLine) {
  // The viewer and the deleter find a card by searching lines for "A<c>H" or for a three-digit
  // position number, so neither may stand anywhere but in the card number field.
  for (int card = 1; card <= kCardCount; ++card) {
    std::string line(catalogue_line(card));
    // The first 69 characters stop just before the number field, which for cards from 100 on holds
    // three digits itself and would fail the checks below.
    std::string before_number = line.substr(0, 69);
    SCOPED_TRACE(line);
    EXPECT_FALSE(holds_card_number_text(before_number));
    EXPECT_FALSE(holds_three_digits(before_number));
    EXPECT_EQ(line.find("Number"), std::string::npos);
    EXPECT_EQ(line.find("CoTkDeCk"), std::string::npos);
    for (int other = 1; other <= kCardCount; ++other) {
      std::string key = card_number(other);
      std::size_t at = line.find(key);
      if (other == card) {
        // The key must end at index 73, the "H": three characters start at 71, five at 69.
        EXPECT_EQ(at, 73 - key.size() + 1);
        EXPECT_EQ(line.find(key, at + 1), std::string::npos);
      } else {
        EXPECT_EQ(at, std::string::npos) << key;
      }
    }
  }
}

}  // namespace
}  // namespace tk
