// The card catalogue, one 75-character line per card; a line that breaks the layout the lookups
// rely on stops the build.

#include "common/deck/catalogue.h"

namespace tk {

namespace {

// One line per card, in card number order. Columns (from 1): the card text in 1-29, the RN
// value right-aligned in 32-33, "(" in 36, the ten values in three columns each from 37 to 66,
// ")" in 68, the card number right-aligned with its "H" in 74, and a closing blank in 75. The
// ten values are texts: "-0" and "0" are different entries. The lines are kept as characters,
// not as views, which would each be relocated at every start of the program.
constexpr char kCatalogue[kCardCount][kCardLineWidth + 1] = {
    // clang-format off
    "Move +1                         6  (  1  1  1  1  1  1  1  1  1  1 )   A1H ",
    "Move +1                         5  (  1  2  2  2  2  2  2  2  2  2 )   A2H ",
    "Move +1 - Ford                  5  ( -1 -1  3  3  3  3  3  3  3  3 )   A3H ",
    "Woods -2*                       3  ( -1 -2 -1  4  4  4  4  4  4  4 )   A4H ",
    "Woods -1                       -0  ( -1  2  3  1  4 -4  2  4  1  2 )   A5H ",
    "Rally 2                         6  ( -1 -2  2  2 -5 -5  5  2  8  8 )   A6H ",
    "Rally Leader                   -0  (  1  2  1  3  3  6  3  2 -9 -9 )   A7H ",
    "Fire 4/10                      -3  (  1 -1  2 -3  2 -3 -6  3  4 -9 )   A8H ",
    "Wall -1                        -2  (  1  2  1 -2 -3 -6  3 -1  1  8 )   A9H ",
    "Fire 2/8                       -3  (  1  1 -1 -2 -4  6 -6 -6  4 -8 )  A10H ",
    "Move +2                        -0  (  1  1 -2 -1 -4  4  2  6 -7  4 )  A11H ",
    "Move +1 - Bridge                1  (  1 -2  2 -1 -3 -3  3  6  3 -0 )  A12H ",
    "Fire 2/6                       -0  (  1  2  3  2 -1  5  3  1  4  4 )  A13H ",
    "Move +1 (R,G)                  -0  ( -1  2  2  2  4  2 -7 -6 -5 -4 )  A14H ",
    "Fire 1/4                        2  ( -1  1 -3 -4 -3 -2 -5 -6  3 -8 )  A15H ",
    "Move +2 (R)                     3  (  1 -2 -1  2 -4  4  5  7  9  6 )  A16H ",
    "Brush -1 / Concealed -1        -2  ( -1  2 -3  4 -2 -1 -6  6  8  7 )  A17H ",
    "Minefield KIA: 6, PIN: 4-5     -2  (  1 -2 -3  2  4 -5 -7 -7 -3 -2 )  A18H ",
    "Rally 3                         2  (  1 -1  2 -4  3  4  6  4  4 -7 )  A19H ",
    "Fire 5/14                       0  (  1 -1  1 -2 -5 -5 -6  5  6  8 )  A20H ",
    "Brush -1                       -0  (  1  2 -2 -1 -5  5  4 -3 -8 -3 )  A21H ",
    "Building -3*                    2  ( -1 -2  3 -1  1 -1  1 -4  7  0 )  A22H ",
    "Move +2                        -1  ( -1  2  2  2 -5 -3 -5 -6  3 -7 )  A23H ",
    "Woods -1                       -3  (  1 -2 -3 -1  4 -1  3  7 -3 -4 )  A24H ",
    "Brush -1*                       2  ( -1  1  2  3  1 -1  3 -5  6 -5 )  A25H ",
    "Building -2                    -4  (  1  2 -3 -1 -1 -5 -6 -4  6 -2 )  A26H ",
    "Wall -1                         3  ( -1  2  1  2  2 -6 -1 -5  7  1 )  A27H ",
    "Move -1 (R,G)                   0  (  1 -1  3 -3  2  5  7  4 -3 -4 )  A28H ",
    "Move +1                         0  (  1  1 -2  4 -1  2  3  4  4 -2 )  A29H ",
    "Fire 3/8                       -1  (  1  1  1  1 -2 -1 -4 -5 -4  6 )  A30H ",
    "Fire 2/8                       -1  ( -1 -2  3 -1 -5 -1  5 -8 -3 -5 )  A31H ",
    "Building -2                     2  ( -1 -1 -3  2 -4 -5 -5  5 -5  8 )  A32H ",
    "Building NA/-3                 -6  ( -1  1 -2 -1 -5 -3 -6 -1 -4  8 )  A33H ",
    "Fire 3/10 (G)                   0  ( -1 -1 -1 -4  5 -2  1 -4  2  1 )  A34H ",
    "Concealed -2                   -2  (  1  1 -3 -1  4  6 -5 -8 -3 -1 )  A35H ",
    "Fire 4/12                      -2  ( -1  2  3  2  2 -6 -5  2 -5 -5 )  A36H ",
    "Move +3 - Road                 -3  ( -1  1  1 -1 -3  4 -4 -7 -9 -6 )  A37H ",
    "Move +1 / Fire 1/4              3  ( -1 -2  2  1  3 -6  1 -6 -7 -1 )  A38H ",
    "Rally All                       0  ( -1  1 -1 -3  4  4 -7  8 -7  8 )  A39H ",
    "Rally 1                         1  ( -1 -1 -1 -3 -4  6 -5 -2  8 -3 )  A40H ",
    "Move +2                         0  (  1 -2 -3 -3 -3  3  6  5  1  4 )  A41H ",
    "Move +2 (R)                     3  (  1 -2 -2 -4  5 -3 -6 -2 -8  1 )  A42H ",
    "Hero +1 (A)                     1  (  1  1  3  2  4  3 -6 -5  2  5 )  A43H ",
    "Fire 2/8                        2  (  1 -2  2  4  4  1 -4 -1 -6 -2 )  A44H ",
    "Concealed -1 (R)               -0  ( -1  2 -2  3  3 -3  2 -8 -4  3 )  A45H ",
    "Move +1                        -1  (  1 -2 -2  4 -3  1  6 -5  8 -0 )  A46H ",
    "Wire -1                        -2  (  1 -1 -1 -2 -4 -5 -5 -4 -6 -4 )  A47H ",
    "Fire 2/6                        0  (  1  1  3 -1  5  3  6  2 -7  7 )  A48H ",
    "Smoke -1/-1(A)                  2  ( -1  1 -3  1 -5 -5 -2 -2 -3  5 )  A49H ",
    "Stream -1                       0  ( -1 -1  2  1 -3  5 -5  4  4 -3 )  A50H ",
    "Ra 2(A,G) /Cn -1(R) - Rd(A,G)   1  (  1 -1  3  3  1  3  2  3  6  1 )  A51H ",
    "Fire 1/6                        4  (  1  1 -2 -2  1  1 -4 -7  6  1 )  A52H ",
    "Rally All +1                   -6  ( -1 -1 -2  2 -1  4 -7  8 -5  8 )  A53H ",
    "Concealed -1 (R)                3  (  1 -1  3  2  4 -5 -2  7  7 -3 )  A54H ",
    "Fire 5/12                       0  (  1 -1  2  4 -5 -1 -2  1 -6  7 )  A55H ",
    "Move +1 (G)                    -1  ( -1 -2  1  3  1 -2  7 -7 -3 -6 )  A56H ",
    "Move +1 (R,G)                  -0  ( -1 -1  1 -2 -2  3 -4 -5  6 -1 )  A57H ",
    "Fire 7/16                      -5  ( -1  1  2  1 -1 -6  7  8 -6 -7 )  A58H ",
    "Sniper PIN: 4-6                -4  (  1  2 -1 -4 -4 -1  3 -1  8 -0 )  A59H ",
    "Concealed -1(R) / Rally 1      -1  ( -1 -1  2 -1 -2 -1 -5  2  1  6 )  A60H ",
    "Sniper KIA: 6, PIN: 4-5         3  (  1  2 -1  2  5 -1 -4 -7  6  2 )  A61H ",
    "Concealed -1                   -4  ( -1  1 -1  1 -2 -4  2 -4 -9 -7 )  A62H ",
    "Concealed -2 (A,G)             -4  ( -1 -1  3 -2 -5 -4  6  8  9 -9 )  A63H ",
    "Move +1 (G)                     2  (  1 -2  3 -2 -5  4  6  5 -9  6 )  A64H ",
    "Rally 1                        -5  (  1 -2 -2 -4 -1  3  6 -2 -4  0 )  A65H ",
    "Fire 3/8 / Smoke -1(A)          1  (  1  2 -1  3 -4 -3 -1  3 -3 -6 )  A66H ",
    "Pillbox -3/-4                   1  ( -1 -2  1  2  5 -1 -3 -7  2  3 )  A67H ",
    "Hero +1 (A)                    -1  ( -1 -1  3  2  2 -2 -6  4 -3  0 )  A68H ",
    "Move +1 - Assault              -5  ( -1  2  1  4 -4 -6 -3  2 -6  4 )  A69H ",
    "Fire 4/12                      -0  ( -1 -2 -3  1  2  3 -1 -3 -5 -6 )  A70H ",
    "Fire 3/10 (G)                   4  (  1  2 -2 -4 -1  2  1  7  7 -0 )  A71H ",
    "Fire 4/12 (A)                   2  (  1 -1  3 -1  5 -4  3 -2  7  4 )  A72H ",
    "Wire -1                        -1  (  1  2  3  1  1  3  3  5  3  8 )  A73H ",
    "Rally 2                        -0  (  1  1  1 -1 -1  3  3  1 -9 -0 )  A74H ",
    "Rally 1                         4  ( -1 -2  1 -2 -1 -6 -7  2 -3 -4 )  A75H ",
    "Fire 4/10 - Cowering            1  (  1  1 -2  3 -4 -2  2 -3  5  8 )  A76H ",
    "Move +1 - Assault               1  (  1 -2  3  3  5 -4 -4 -7 -6  1 )  A77H ",
    "Fire 5/12                       0  (  1 -2 -1  3  3  4 -5 -5 -6 -4 )  A78H ",
    "Fire 2/4 - Point Blank         -0  ( -1 -2  2  3  1 -4  3 -6 -1 -0 )  A79H ",
    "Fire 8/18                       2  ( -1  2 -3 -1 -1  6  2  7  4  9 )  A80H ",
    "Fire 5/14                       3  (  1  2 -1 -4 -2  3  2 -7  1 -9 )  A81H ",
    "Fire 2/6 +1(R)                  5  ( -1 -2 -2 -3  1  4  5  1  6  9 )  A82H ",
    "Rally 2 (R,G)                  -4  (  1  1  3 -2  4 -5 -5  8 -9 -2 )  A83H ",
    "Rally 1                        -2  (  1  1 -3  4 -4 -3  5  7 -9 -6 )  A84H ",
    "Fire 5/12 (R,G)                -1  ( -1 -2  2 -1 -2 -5  1  6 -9 -8 )  A85H ",
    "Rally All +1                    1  (  1  1 -2  4 -5 -1 -7  6 -3 -7 )  A86H ",
    "Fire 1/6 - Pin Only             4  (  1  1 -3 -1 -5 -4 -5 -6 -4 -5 )  A87H ",
    "Smoke -1 (R,G)                  0  ( -1  1  3  3 -3 -2  3 -2 -9  8 )  A88H ",
    "Fire 6/14                       5  ( -1 -1 -2 -2  5 -1  3  1  8  2 )  A89H ",
    "Rally 1 / Concealed -1         -1  (  1  2  1 -3  3  3  3  8  6  6 )  A90H ",
    "Smoke -1/-1(A)                 -5  ( -1  1 -3  2  5  6 -3  6 -6 -4 )  A91H ",
    "Fire 6/16                       1  (  1 -2 -3  3 -5 -3 -4 -5  9 -7 )  A92H ",
    "Brush -1                       -0  (  1 -2  2  2 -1 -1 -2 -7  6 -6 )  A93H ",
    "Brush NA/-1                     4  ( -1  2 -2 -3  4 -6  1  3  4 -4 )  A94H ",
    "Concealed -1 / Move +1          3  (  1  2 -1 -4  5  6 -5 -2  7 -7 )  A95H ",
    "Rally All                      -3  ( -1 -2 -3 -1 -2 -1  2 -2 -7  2 )  A96H ",
    "Move +1 (A)                    -3  ( -1 -1  1  1  3  6  7  1 -9 -8 )  A97H ",
    "Hill +1/-1                      2  (  1  2 -3  3  2 -2 -7 -1 -3 -9 )  A98H ",
    "Smoke -2/-1                    -0  (  1 -1 -3 -3  1 -3  6  7 -9  2 )  A99H ",
    "Fire 5/14                       0  ( -1 -2 -1 -4 -5 -4  2  4  1  0 ) A100H ",
    "Concealed -2                   -6  (  1 -2 -2  1  1  4  4 -8 -6  4 ) A101H ",
    "Move +2 - Road                  0  (  1 -1 -2  4  5 -4 -2 -3  4  0 ) A102H ",
    "Fire 4/10                      -3  ( -1  1  3  3 -1 -6 -4 -5  3  9 ) A103H ",
    "Fire 3/10                      -3  ( -1 -2 -2 -4  5  3 -6  8  7  4 ) A104H ",
    "Fire 6/16                      -1  (  1 -2 -1  1  4 -6 -5 -5 -7  7 ) A105H ",
    "Concealed -2 (A,G)              6  ( -1  1  1  1  2  1  6  7 -9  8 ) A106H ",
    "Fire 1/4                       -1  ( -1  2  2  1  3 -4  5  3  8 -8 ) A107H ",
    "Rally Leader                    1  (  1 -2  3 -1  2  6  2  1 -7 -9 ) A108H ",
    "Building -1/-2                 -1  (  1 -2  3 -4  2  4  5 -6 -7 -7 ) A109H ",
    "Fire 3/10                      -4  (  1  1 -3 -1 -4  5 -5  7 -5  6 ) A110H ",
    "Fire 3/10                      -0  ( -1 -2  1  2 -3 -5  5  4 -6  8 ) A111H ",
    "Concealed -3 - Night            1  ( -1  1  3 -2 -3 -3 -1 -7  1  9 ) A112H ",
    "Fire 1/4                        0  ( -1 -1 -3  1  3 -1  3 -6  8 -4 ) A113H ",
    "Fire 2/8 (R)                    4  (  1  2  3  3 -1 -1 -3 -5  2 -0 ) A114H ",
    "Fire 6/14                      -0  (  1 -1  2  3 -1  3  7 -4 -1  9 ) A115H ",
    "Fire 3/8                        1  (  1  2  3 -1  5 -4  5 -6  8 -1 ) A116H ",
    "Rally 3                         2  ( -1 -1 -3  2  3 -3 -7 -1 -8  1 ) A117H ",
    "Gully NA/-2*                    3  ( -1 -2 -1  2 -3  4  6  6  7  8 ) A118H ",
    "Woods -1/-2*                    0  (  1 -2 -3  2 -4 -3 -1  7 -9 -9 ) A119H ",
    "Move +1 (A)                    -1  (  1  2  3 -2  4  2 -2  2  2 -5 ) A120H ",
    "Building -2/-3*                -2  (  1  1 -3 -3  5 -4  4  3 -9  6 ) A121H ",
    "Hill -1*                        2  ( -1 -2 -2  1  3 -5 -7 -1 -9  4 ) A122H ",
    "Minefield KIA: 6, PIN: 4-5      0  (  1 -1  1 -4  4 -2 -3 -1 -9  4 ) A123H ",
    "Wall -2*                       -2  ( -1 -1  1 -3  1  1 -2  6  6 -0 ) A124H ",
    "Stream NA/-1*                  -0  (  1  1  2 -1 -5  1 -7  4 -6  8 ) A125H ",
    "Move +1                        -4  ( -1  1 -1  1  5 -4 -4 -3  6  3 ) A126H ",
    "Move +2 (A) / Concealed -1     -2  (  1 -2  2  1  4 -1 -2  1  4  9 ) A127H ",
    "Sniper KIA: 6, PIN: 4-5         1  (  1 -2  2 -2  5 -4  4  6 -9  0 ) A128H ",
    "Move +1 (R) / Smoke -1(A)      -2  ( -1 -2 -3 -1  1 -5  4  7  3 -6 ) A129H ",
    "Fire 1/6                       -1  (  1 -2  1  2  3  1 -7 -6  9  4 ) A130H ",
    "Fire 4/10                       1  (  1 -2  3  3  4  3  5 -4  3  1 ) A131H ",
    "Marsh NA/-2                     0  (  1 -2  2  1  2  4 -5  6  7 -3 ) A132H ",
    "Fire 4/12                       4  (  1 -2 -1 -3  3 -2  1 -7 -8  4 ) A133H ",
    "Fire 4/12 (A)                   5  ( -1 -1 -2  2 -3  4  4 -4  8 -0 ) A134H ",
    "Move +2 (G,R)                  -1  (  1  1  1 -1 -4  4 -5  8  6  9 ) A135H ",
    "Concealed -1                    0  ( -1 -2 -3 -1 -3  6 -3  3 -8 -9 ) A136H ",
    "Ra 1(A) /Cn -1(G)               1  (  1 -1  3  2  5  1  3 -5  1  9 ) A137H ",
    "Concealed -2                   -1  ( -1  1 -1 -4  3 -4  5 -6 -1  6 ) A138H ",
    "Hill +1/-1                     -0  (  1 -1  3 -4  5 -1  1  3  1 -5 ) A139H ",
    "Fire 3/8 / Smoke -1(A)          1  (  1 -1 -1 -2  3  6  5  4 -2 -7 ) A140H ",
    "Wire NA/-2                     -0  (  1 -1  1  3  3  3  5 -8 -3  2 ) A141H ",
    "Building -3*                   -2  (  1 -1 -2  4  1  4  6 -8 -5 -6 ) A142H ",
    "Concealed -1                   -1  ( -1 -2  1 -3 -5 -6 -1  5  3  3 ) A143H ",
    "Sniper KIA: 5-6, PIN: 3-4       0  ( -1 -2 -3  4  4  6  4  8  9  4 ) A144H ",
    "Brush -1*                      -2  (  1  1 -2  1  3 -4 -5 -2  9 -0 ) A145H ",
    "Marsh -2*                      -0  ( -1  2  3 -2  1  6 -1  3 -7  8 ) A146H ",
    "Gully NA/-2*                   -0  ( -1  1 -1 -1  3 -1 -3  2 -8  5 ) A147H ",
    "Building -3                    -2  ( -1 -1  3  4  4  2  4  4 -5  8 ) A148H ",
    "Woods -2*                       0  ( -1  2  2  1  1 -3 -1 -8  9  4 ) A149H ",
    "Ra 2(A,G) /Cn -1(R) - Rd(A,G)  -0  (  1  1 -3 -3 -5 -4  6  4  6 -0 ) A150H ",
    "Fire 1/6                        2  (  1 -2  1 -1  2  3  4  3  1 -4 ) A151H ",
    "Rally 2                        -5  ( -1  2 -2  1 -5 -3  4  3  6  6 ) A152H ",
    "Fire 3/8                        1  (  1  2  2  2 -1  3  1  7 -6 -7 ) A153H ",
    "Rally All - Broken Only        -0  ( -1 -1  2  2  3 -1 -2  6 -6 -3 ) A154H ",
    "Concealed -1                    0  (  1  1 -2 -2 -1  2  2 -4  7  6 ) A155H ",
    "Fire 2/6                       -3  (  1  1  2  4  4  5 -7 -3 -1  5 ) A156H ",
    "Gully NA/-1                    -3  (  1 -2  2 -2  1  2 -5 -6 -7  8 ) A157H ",
    "Move +1(G,R) / Smoke -1/-1(A)   4  ( -1 -2 -2  2  3  2  4 -6  5  8 ) A158H ",
    "Fire 2/8 (R)                    3  (  1 -1  3 -3 -4  5 -5 -5  9  2 ) A159H ",
    "Rally All                       0  ( -1  2 -1 -4 -5  4  6  8  7  0 ) A160H ",
    "Move +1 (R) / Concealed -1     -3  (  1  1 -2 -1 -1  5  7  1  8  1 ) A161H ",
    "Move +1 (R) / Concealed -1     -4  ( -1  2 -3 -2 -2  6  1  2  9  2 ) A162H ",
    // clang-format on
};

// The lookups of the viewer and the deleter find a card by its number at the end of the line,
// so a line of the wrong width or with a misplaced number would break them: refuse to build.
constexpr bool card_number_ends_line(std::string_view line, int card) {
  // The width is tested first because || stops at the first true operand: a line of another length
  // is turned away before line[74] or line[73] is read. Indexes run from 0, so line[74] is the
  // closing blank of column 75 and line[73] the "H" of column 74.
  if (line.size() != static_cast<std::size_t>(kCardLineWidth) || line[74] != ' ' ||
      line[73] != 'H') {
    return false;
  }
  // The digits end directly before the "H", in column 73, so the comparison starts at index 72 and
  // walks left. That suits the arithmetic below, which yields the last digit of a number first.
  std::size_t at = 72;
  // Each round takes the last digit off `rest` and steps one column left, so the loop ends with
  // `at` one place before the first digit, however many digits there are. For card 162 it compares
  // index 72 with '2', 71 with '6' and 70 with '1', and leaves `at` at 69; for card 7 it makes one
  // round and leaves it at 71. A card number of 0 would make no round, so numbers must start at 1.
  for (int rest = card; rest > 0; rest /= 10, --at) {
    // The characters '0' to '9' have consecutive codes, so '0' plus the remainder is the digit
    // wanted: for card 45 the first round has 45 % 10 = 5 and wants '5'. The sum is an int, and
    // the cast brings it back to the type of the line's characters.
    if (line[at] != static_cast<char>('0' + rest % 10)) return false;
  }
  // The "A" must stand right before the first digit, or a shorter number would pass inside a
  // longer one: in a line ending in A162H, card 62 matches '2' and '6' but then finds '1' at index
  // 70, where it needs 'A'. The blank sets the number apart from what precedes it. With three
  // digits that blank is index 68, column 69, so the read stays inside the line.
  return line[at] == 'A' && line[at - 1] == ' ';
}

// Passes the table only if each row ends in the number of its own place. catalogue_line() picks a
// row by position alone, while the lookups search for the number in the text; this check is what
// keeps the two in agreement. It is constexpr so that the static_assert below can evaluate it.
constexpr bool every_line_well_formed() {
  // `card` is the number expected in the text and, less one, the index of the row. Swapped rows
  // are therefore caught: with the lines of cards 7 and 8 exchanged, row 6 ends in A8H while 7 is
  // wanted. A row left out shows as well, since the rows after it stand one place too early.
  for (int card = 1; card <= kCardCount; ++card) {
    // A line shorter than the width is filled up with NULs, which end its view early.
    if (!card_number_ends_line(std::string_view(kCatalogue[card - 1]), card)) return false;
  }
  // Reaching this point proves width, closing blank and card number for each row, but nothing
  // about the columns before them. The card text, the RN value and the ten values are checked in
  // catalogue_test.cc, so a mistake there still builds and shows only when the tests run.
  return true;
}

// A wrong number of rows does not build either. With too few, the language fills the remaining
// rows with zeros, so their views are empty and fail the width test. With too many rows, or a row
// of more than 75 characters, the table no longer fits its declared size and does not compile. The
// extra character in that size holds the closing NUL of each literal.
static_assert(every_line_well_formed(), "a catalogue line is not 75 characters ending in A<c>H");

}  // namespace

// Gives the whole catalogue in the form that write_deck_file() takes as its `descriptions`: an
// array counted from 0, where element 0 belongs to card 1. The elements are views of the
// characters in kCatalogue, not copies. Both the table and the array last for the whole run, so a
// caller may keep the reference and the views.
const std::array<std::string_view, kCardCount>& catalogue() {
  // A static inside a function is initialised at the first call, so a program that does not ask
  // for the array does no work for it, and the order in which source files are initialised does
  // not matter. The language makes concurrent first calls wait for one initialisation. The lambda
  // lets the array be filled by a loop and still be const.
  static const std::array<std::string_view, kCardCount> lines = [] {
    std::array<std::string_view, kCardCount> views;
    // Each view comes from catalogue_line(), so the array and the single-line function cannot
    // disagree on width or numbering. The views start out empty, and the loop replaces each of
    // them, from views[0] for card 1 to views[161] for card 162.
    for (int card = 1; card <= kCardCount; ++card) views[card - 1] = catalogue_line(card);
    return views;
  }();
  return lines;
}

// Picks the row by arithmetic, with no search and no range check: the caller must pass 1 to
// kCardCount, since 0 or 163 would index outside the table. Nothing is allocated or copied.
std::string_view catalogue_line(int card) {
  // The length is given rather than found by looking for the closing NUL, which holds because the
  // static_assert has proved each row to be exactly kCardLineWidth characters.
  // every_line_well_formed() measures the row instead, as the width is what it has to establish.
  return std::string_view(kCatalogue[card - 1], kCardLineWidth);
}

}  // namespace tk
