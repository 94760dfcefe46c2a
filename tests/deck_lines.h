#ifndef TK_TESTS_DECK_LINES_H_
#define TK_TESTS_DECK_LINES_H_

// Deck files in the tests taken line by line: the card line that holds a key, and a deck file
// without some cards, to compare with what the deleter left.

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tk::testing {

/// The lines of a file whose lines end in CR LF, without their line ends.
inline std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::string::size_type start = 0; start < bytes.size();) {
    std::string::size_type end = bytes.find("\r\n", start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

/// The card line of a generator-written deck file that holds `key`: its position number ("201")
/// at the start or its card number ("A1H") at the end; fails the test when there is none.
inline std::string card_line(const std::string& deck, const std::string& key) {
  for (const std::string& line : lines_of(deck)) {
    if (line.size() == 79 && (line.rfind(key + " ", 0) == 0 || line.ends_with(" " + key + " "))) {
      return line;
    }
  }
  ADD_FAILURE() << "no card line for " << key;
  return {};
}

/// The deck file without the card lines that hold `keys`, every other line as it was.
inline std::string without_cards(const std::string& deck, const std::vector<std::string>& keys) {
  std::vector<std::string> removed;
  for (const std::string& key : keys) removed.push_back(card_line(deck, key));
  std::string out;
  for (const std::string& line : lines_of(deck)) {
    bool gone = false;
    for (const std::string& card : removed) gone = gone || line == card;
    if (!gone) out += line + "\r\n";
  }
  return out;
}

}  // namespace tk::testing

#endif  // TK_TESTS_DECK_LINES_H_
