#ifndef TK_CHECKER_CUT_SHORT_H_
#define TK_CHECKER_CUT_SHORT_H_

// A deck file that a copy stopped part way left: the start of a deck file as the generator or
// the deleter writes it, and nothing after the place where the copy stopped.

#include <optional>
#include <string>
#include <string_view>

namespace tk::checker {

/// How many whole lines `bytes` hold when they are the start of a deck file cut short.
/// Every line up to the cut is one that the generator or the deleter writes there, ended by a
/// carriage return and a line feed, the card lines in card order with positions of their own;
/// what follows the last line end is the start of a line that could come next. Nothing for
/// anything else, and for a deck file that is whole.
std::optional<int> whole_lines_before_cut(std::string_view bytes);

/// What tkdkcheck says of the file `path` when it is a deck file cut short; nothing otherwise.
/// Only a regular file of at most the size of a deck file's start is read.
std::optional<std::string> cut_short_reason(const std::string& path);

}  // namespace tk::checker

#endif  // TK_CHECKER_CUT_SHORT_H_
