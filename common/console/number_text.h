#ifndef TK_COMMON_CONSOLE_NUMBER_TEXT_H_
#define TK_COMMON_CONSOLE_NUMBER_TEXT_H_

// Numbers as the programs write them on the screen and in files: the sign or a blank, the digits,
// and one blank after, with a real rounded to sixteen significant digits.

#include <string>
#include <string_view>

namespace tk {

/// An integer as the sign character, the digits and one blank (' 53 ', '-1 ').
std::string number_text(int value);
/// A real rounded to 16 significant digits in the sign, number, blank frame (' .5 ', ' 1D+16 ').
std::string number_text(double value);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_NUMBER_TEXT_H_
