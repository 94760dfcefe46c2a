// The cell widths at the edges of the tables: combining marks, wide characters and the rest.

#include "common/console/cell_width.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(CellWidth, CombiningMarksTakeNoCellAndWideCharactersTwo) {
  struct Case {
    char32_t code;
    int cells;
  };
  const Case cases[] = {
      {'a', 1},      {0xE9, 1},    {0xFF, 1},    {0x2FF, 1},    // Latin
      {0x300, 0},    {0x36F, 0},   {0x370, 1},   {0x483, 0},    // combining marks
      {0x5BF, 0},    {0x5C0, 1},   {0x1AB0, 0},  {0x20DD, 0},   // a mark and an enclosing one
      {0xFE0F, 0},   {0x200B, 0},  {0x200D, 0},  {0xFEFF, 0},   // variation and format
      {0xAD, 1},     {0x600, 1},   {0x6DD, 1},                  // format characters that show
      {0x1100, 2},   {0x115F, 2},  {0x1160, 0},  {0x11FF, 0},   // Hangul jamo
      {0x1200, 1},   {0x2329, 2},  {0x232A, 2},  {0x232B, 1},   //
      {0x2E80, 2},   {0x3000, 2},  {0x3029, 2},  {0x302A, 0},   // a mark among wide ones
      {0x3099, 0},   {0x303F, 1},  {0x4E00, 2},  {0x9FFF, 2},   //
      {0xAC00, 2},   {0xD7A3, 2},  {0xD7B0, 0},  {0xF900, 2},   //
      {0xFF01, 2},   {0xFF60, 2},  {0xFF61, 1},  {0xFFE0, 2},   // full and half width forms
      {0x1F300, 2},  {0x1F600, 2}, {0x1F3FB, 2}, {0x1F1E6, 1},  // emoji; a regional indicator
      {0x20000, 2},  {0x2FFFD, 2}, {0x30000, 2}, {0x3FFFD, 2},  // ideographs, also unassigned
      {0xE0001, 0},  {0xE0100, 0}, {0xE01EF, 0}, {0xE01F0, 1},  // tags, variation selectors
      {0x10FFFF, 1}, {0x40000, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cell_width(c.code), c.cells) << std::hex << static_cast<unsigned>(c.code);
}

// The format characters: the bidirectional controls, the marks, the zero-width characters and
// the rest of the category, each range with its neighbours.
TEST(FormatCharacter, IsEveryCharacterOfTheCategoryAndNoOther) {
  struct Case {
    char32_t code;
    bool format;
  };
  const Case cases[] = {
      {'a', false},     {0xAC, false},    {0xAD, true},    {0xAE, false},    // the soft hyphen
      {0x61B, false},   {0x61C, true},    {0x61D, false},                    // Arabic letter mark
      {0x200A, false},  {0x200B, true},   {0x200D, true},  {0x200E, true},   // zero width, marks
      {0x200F, true},   {0x2010, false},                                     //
      {0x2029, false},  {0x202A, true},   {0x202E, true},  {0x202F, false},  // embeddings
      {0x205F, false},  {0x2060, true},   {0x2064, true},  {0x2065, false},  // word joiner
      {0x2066, true},   {0x2069, true},   {0x206F, true},  {0x2070, false},  // isolates
      {0xFEFE, false},  {0xFEFF, true},   {0xFF00, false},                   // byte order mark
      {0xFFF9, true},   {0xFFFB, true},   {0xFFFC, false},                   // annotations
      {0xE0000, false}, {0xE0001, true},  {0xE0020, true}, {0xE007F, true},  // tags
      {0xE0080, false}, {0xE0100, false},                                    // variation selectors
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_format_character(c.code), c.format) << std::hex << static_cast<unsigned>(c.code);
  }
}

}  // namespace
}  // namespace tk
