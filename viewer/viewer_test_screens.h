#ifndef TK_VIEWER_VIEWER_TEST_SCREENS_H_
#define TK_VIEWER_VIEWER_TEST_SCREENS_H_

// The viewer's screens as a plain-mode transcript shows them: a form feed for each clear, each
// answer echoed and followed by a line feed. The tests build whole expected transcripts from
// these pieces.

#include <string>
#include <vector>

namespace tk::viewer::screens {

/// A form feed: what a cleared screen leaves in a plain-mode transcript.
inline const std::string kClear = "\f";

/// The opening screen.
inline std::string opening() {
  return kClear + "\n\n\n" + "                        Welcome to the TALVEK PBEM SYSTEM\n" + " \n" +
         "                    TKDKVIEW.EXE is for Viewing Cards in Dodizuzas\n" +
         "                            Generated with TKDKGEN.EXE. \n" + "\n\n" +
         "                                  Version 1.2\n" +
         "                                February 6, 1993\n" + "\n\n";
}

/// The closing screen.
inline std::string closing() {
  return kClear + " \n" + "             Copyright (c) 2026 The Talvek PBEM suite developers\n" +
         "                 Distributed under the MIT License; see the LICENSE file.\n" + " \n" +
         "             \n" + "                        \n";
}

/// The deck file prompt with its answer and the empty line after it.
inline std::string deck_prompt(const std::string& answer) {
  return "Please Enter Your Deck File Name: " + answer + "\n\n";
}

/// The accepted-file line with the empty line before it.
inline std::string accepted(const std::string& deck) {
  return "\nThe DeckFile Being Used Is < " + deck + " > for Talvek.\n";
}

/// The line after the accepted-file line when no line of the deck file is a card line.
inline const std::string kNoCardLines =
    "This DeckFile Holds No Card Line That Can Be Read; tkdkcheck Tells Why.\n";

/// The output type prompt with the empty line before it.
inline std::string output_type(const std::string& answer) {
  return "\nEnter Output Type, S (Screen), F (File), B (Both): " + answer + "\n";
}

/// The opening screen, the deck file name, its acceptance and the output type.
inline std::string start(const std::string& name, const std::string& deck,
                         const std::string& type) {
  return opening() + deck_prompt(name) + accepted(deck) + output_type(type);
}

/// The same for a deck file without card lines, which the viewer says once.
inline std::string start_without_cards(const std::string& name, const std::string& deck,
                                       const std::string& type) {
  return opening() + deck_prompt(name) + accepted(deck) + kNoCardLines + output_type(type);
}

/// The first card prompt with its two lines of help.
inline std::string first_prompt(const std::string& answer) {
  return "\nEnter Either a Position Number Between 201 and 362 or\n"
         "a Card Number between 1 and 162 in the Form  A#H.\n\n"
         "Enter the Number for the Card You Wish to View: " +
         answer + "\n";
}

/// The next card prompt; screen mode puts an empty line before it.
inline std::string next_prompt(const std::string& answer, bool screen_mode) {
  return std::string(screen_mode ? "\n" : "") +
         "Enter the Next Number or Return to Exit: " + answer + "\n";
}

/// The found-cards list on a cleared screen.
inline std::string list(const std::string& deck, const std::vector<std::string>& entries) {
  std::string screen = kClear + "CARDS From Deckfile <" + deck + ">\n\n";
  for (const std::string& entry : entries) screen += entry + "\n";
  return screen + "\n";
}

/// The file-mode feedback for a card found.
inline std::string found(const std::string& key) {
  return "\n" + key + " Found.\n\n";
}

/// The card output file name dialogue up to its answer.
inline std::string output_file_prompt(const std::string& answer) {
  return kClear + "Enter the File Name for Card Output or\n" +
         "or Return for Default File <CARDS.TK> : " + answer + "\n";
}

/// The line that names a new card output file.
inline std::string will_be_used(const std::string& outname) {
  return "\nFile " + outname + " Will be Used for Card Data.\n";
}

/// The choice for an existing card output file, with its answer.
inline std::string already_exists(const std::string& outname, const std::string& answer) {
  return "\n" + outname + " Already Exists!\n\n" +
         "Do You Want to Append, Overwrite, or Use Another File?\n\n" +
         "Enter Choice, A = Append, O = Overwrite, F = New File: " + answer + "\n\n" + kClear;
}

/// The final message of a run with a card output file.
inline std::string written(int count, const std::string& outname) {
  return "\n " + std::to_string(count) + " Cards Have Been Written to " + outname + ".\n";
}

/// The header block that begins a card output file.
inline std::string file_header(const std::string& deck) {
  return "\r\nCARDS From Deckfile <" + deck + ">\r\n\r\n";
}

/// A card line as the generator writes it: the position, a blank, and a 75-character
/// description that ends in the card number and a blank.
inline std::string card_line(int position, int card, const std::string& text) {
  std::string number = "A" + std::to_string(card) + "H";
  std::string description = text;
  description.resize(75 - 1 - number.size(), ' ');
  return std::to_string(position) + " " + description + number + " ";
}

/// The lines of a deck file: empty line, header, rule, the card lines, then the trailer with
/// the magic line, the file name and the seed text (sign, digits, blank).
inline std::vector<std::string> deck_lines(const std::vector<std::string>& cards,
                                           const std::string& name, const std::string& seed) {
  std::vector<std::string> lines = {
      "", "PN  Type                           RN     1 2b  3 4c 5o  6 7w  8  9  0r     #",
      std::string(78, '-')};
  lines.insert(lines.end(), cards.begin(), cards.end());
  lines.insert(lines.end(), {"", "CoTkDeCk", "", "File Name =   " + name, "Number =      " + seed});
  return lines;
}

/// Lines joined with `line_end` after each.
inline std::string joined(const std::vector<std::string>& lines, const std::string& line_end) {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

/// The card lines of the small deck file that the tests read: positions 280 and 339 hold cards
/// 1 and 2, position 201 holds card 36.
inline const std::string kLine280 = card_line(280, 1, "Move +1");
inline const std::string kLine339 = card_line(339, 2, "Move +1");
inline const std::string kLine201 = card_line(201, 36, "Rally All");

/// The small deck file "small.dek" of those three cards, made with the number 1, with
/// `line_end` after each line.
inline std::string small_deck_file(const std::string& line_end) {
  return joined(deck_lines({kLine280, kLine339, kLine201}, "small.dek", " 1 "), line_end);
}

}  // namespace tk::viewer::screens

#endif  // TK_VIEWER_VIEWER_TEST_SCREENS_H_
