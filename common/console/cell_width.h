// How many cells of a terminal a character takes, and which characters are format characters,
// from tables of our own: C libraries differ in their answers, and not every one has them.
#ifndef TK_COMMON_CONSOLE_CELL_WIDTH_H_
#define TK_COMMON_CONSOLE_CELL_WIDTH_H_

namespace tk {

/// The cells that the printable character `code` takes on a terminal.
/// 0 for a combining mark or another character that joins the one before it, 2 for a wide (East
/// Asian) character, else 1. Control characters are never shown as they are, so they have no
/// width here.
int cell_width(char32_t code);

/// True for a format character (Unicode's category Cf): the bidirectional embeddings, overrides,
/// isolates and marks, the zero-width characters, the tags and the rest, all of one Unicode
/// version with the widths. A terminal acts on them or shows nothing for them, so they are never
/// shown as they are.
bool is_format_character(char32_t code);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_CELL_WIDTH_H_
