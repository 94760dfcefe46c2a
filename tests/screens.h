#ifndef TK_TESTS_SCREENS_H_
#define TK_TESTS_SCREENS_H_

// The three programs' screens as a plain-mode transcript shows them: a form feed for each clear,
// each answer echoed and followed by a line feed. The tests of the programs and the fault tests
// build whole expected transcripts from these pieces.

#include <string>
#include <vector>

#include "common/error.h"

namespace tk::testing {

/// A form feed: what a cleared screen leaves in a plain-mode transcript.
inline const std::string kClear = "\f";

/// What the end of input at a question leaves.
inline const std::string kBreak = "*Break*\nHit any key to return to system\n";

/// The report of an error that stops the program.
inline std::string stop_report(int code) {
  return "Unrecoverable error-- " + std::to_string(code) + " \nHit any key to return to system\n";
}

/// The line of words on standard error that follows the report of `entry`'s number.
inline std::string words_line(const NumberedError& entry) {
  return std::string(entry.words) + "\n";
}

/// The transcript as the 80-column screen shows it.
inline std::string on_screen(const std::string& text) {
  // A printable byte due at column 80 goes on at the start of the next line.
  std::string out;
  int column = 0;
  for (char ch : text) {
    if (ch == '\n') {
      column = 0;
    } else if (static_cast<unsigned char>(ch) >= 32) {
      if (column == 80) {
        out += '\n';
        column = 0;
      }
      ++column;
    }
    out += ch;
  }
  return out;
}

}  // namespace tk::testing

namespace tk::viewer::screens {

using testing::kClear;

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

/// The output type prompt with the empty line before it.
inline std::string output_type(const std::string& answer) {
  return "\nEnter Output Type, S (Screen), F (File), B (Both): " + answer + "\n";
}

/// The opening screen, the deck file name, its acceptance and the output type.
inline std::string start(const std::string& name, const std::string& deck,
                         const std::string& type) {
  return opening() + deck_prompt(name) + accepted(deck) + output_type(type);
}

/// The line after the accepted-file line when no line of the deck file is a card line.
inline const std::string kNoCardLines =
    "This DeckFile Holds No Card Line That Can Be Read; tkdkcheck Tells Why.\n";

/// The same start for a deck file without card lines, which the viewer says once.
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

/// A card line as the generator writes it: the position, a blank, a 75-character description.
inline std::string card_line(int position, int card, const std::string& text) {
  // The description ends in the card number and a blank.
  std::string number = "A" + std::to_string(card) + "H";
  std::string description = text;
  description.resize(75 - 1 - number.size(), ' ');
  return std::to_string(position) + " " + description + number + " ";
}

/// The lines of a deck file that holds `cards`, made as `name` with the seed text `seed`.
inline std::vector<std::string> deck_lines(const std::vector<std::string>& cards,
                                           const std::string& name, const std::string& seed) {
  // Empty line, header, rule, the card lines, then the trailer with the magic line, the file
  // name and the seed text (sign, digits, blank).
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

/// The small deck file's card lines: positions 280 and 339 hold cards 1 and 2, 201 holds 36.
inline const std::string kLine280 = card_line(280, 1, "Move +1");
inline const std::string kLine339 = card_line(339, 2, "Move +1");
inline const std::string kLine201 = card_line(201, 36, "Rally All");

/// The small deck file "small.dek" of those three cards, with `line_end` after each line.
inline std::string small_deck_file(const std::string& line_end) {
  // Made with the number 1.
  return joined(deck_lines({kLine280, kLine339, kLine201}, "small.dek", " 1 "), line_end);
}

}  // namespace tk::viewer::screens

namespace tk::generator::screens {

/// The opening banner on a cleared screen.
inline std::string banner() {
  return "\f"
         "                      Talvek Deck Generation Program\n"
         "                                     for\n"
         "                       The Creation of DodiZuza Files\n"
         "                                     for\n"
         "                    Playing Talvek, Yorsa, and Kemharo\n"
         "                                   by PBEM\n"
         "\n"
         "                   The PBEM System Uses the Companion Manual\n"
         "                                  TKPBEM.TXT\n"
         "                          and the Companion Programs\n"
         "                        TKDKVIEW.EXE for Viewing Cards\n"
         "                                     and\n"
         "                        TKDKDEL.EXE for Removing Cards\n"
         " \n"
         "                                 Version 1.3\n"
         "\n"
         "                                January 1, 1993\n"
         "\n"
         "\n";
}

/// The number question with its answer.
inline std::string seed_question(const std::string& answer) {
  return "Input a Number between 32768 and -32768. Decimal Numbers are Allowed.\n\nEnter Number: " +
         answer + "\n";
}

/// The deck file name question with its answer.
inline std::string name_question(const std::string& answer) {
  return " \nEnter the Name of the DeckFile You Wish to Create: ? " + answer + "\n";
}

/// The closing notice lines.
inline std::string closing_banner() {
  return " \n"
         "            Copyright (c) 2026 The Talvek PBEM suite developers\n"
         "                Distributed under the MIT License; see the LICENSE file.\n"
         " \n"
         "            \n"
         "                         \n";
}

/// The message for a deck file made, with `number` as the screen shows it, and the closing lines.
inline std::string final_message(const std::string& shown, const std::string& number) {
  return "\f\nThe Deckfile <" + shown + "> has been Created Using the Number: " + number + "\n" +
         closing_banner();
}

/// The overwrite question for the existing file `shown`, with its answer.
inline std::string file_exists(const std::string& shown, const std::string& answer) {
  return "\f\nFile " + shown + " Exists.\n\nDo You Want to Overwrite It? (Y or N): " + answer +
         "\n";
}

}  // namespace tk::generator::screens

namespace tk::deleter::screens {

using testing::kClear;

/// The opening screen.
inline std::string opening() {
  return kClear + "\n\n\n" + "                        Welcome to the TALVEK PBEM SYSTEM\n" + " \n" +
         "                   TKDKDEL.EXE Is for Deleting Cards From Dodizuzas\n" +
         "                             Generated with TKDKGEN.EXE. \n" + "\n\n" +
         "                                  Version 1.1\n" +
         "                                November 26, 1992\n" + "\n\n";
}

/// The closing screen, the same as the viewer's.
using viewer::screens::closing;

/// The deck file name question with its answer and the empty line after it.
inline std::string name_prompt(const std::string& typed) {
  return "Please Enter Your Deck File Name: " + typed + "\n\n";
}

/// The backup by the real interpreter and its message as the screen shows it.
inline std::string copy_made_with(const std::string& message) {
  return "1 file copied.\n" + kClear + "\n" + message + "\n\n";
}

/// The same for a deck file name short enough to leave the message on one line.
inline std::string copy_made(const std::string& deck) {
  return copy_made_with("A Copy of " + deck + " Called ZOLDDECK.BAK Has Been Made.");
}

/// The line that names the deletion log, once it has been started.
inline const std::string kLogStarted =
    "\nA List of Deleted Cards Will Be Saved in the File, CARDNUM.DEL\n\n\n";

/// The backup and the start of the deletion log, with the backup message as the screen shows it.
inline std::string backed_up_with(const std::string& message) {
  return copy_made_with(message) + kLogStarted;
}

/// The same for a deck file name short enough to leave the message on one line.
inline std::string backed_up(const std::string& deck) {
  return copy_made(deck) + kLogStarted;
}

/// The backup of a deck file without card lines, which the deleter says once.
inline std::string backed_up_without_cards(const std::string& deck) {
  return copy_made_with("A Copy of " + deck + " Called ZOLDDECK.BAK Has Been Made.\n" +
                        "This DeckFile Holds No Card Line That Can Be Read; tkdkcheck Tells Why.") +
         kLogStarted;
}

/// The card question with its two lines of help and its answer.
inline std::string card_prompt(const std::string& typed) {
  return "\nEnter a Position Number Between 201 and 362 or\n"
         "a Card Number between 1 and 162 in the Form  A#H.\n\n"
         "Enter the Number for the Card You Wish to Delete or Q to Quit: " +
         typed + "\n";
}

/// `text` filled with blanks to the next print zone.
inline std::string to_zone(const std::string& text) {
  return text + std::string(14 - text.size(), ' ');
}

/// The card found in `deck` and the confirmation question with its answer.
inline std::string found(const std::string& key, const std::string& deck,
                         const std::string& answer) {
  return "\n" + to_zone(key) + " Found in " + deck +
         "\n\nConfirm Deletion of the Card (Y or N): " + answer + "\n";
}

/// The copy-back by the real interpreter and the message of a deletion done.
inline const std::string kDeleted = kClear + "1 file copied.\n" + kClear + "Deletion Complete\n\n";

/// A whole run on mydeck.dek that got as far as the card prompt, then `middle`.
inline std::string session(const std::string& middle) {
  return opening() + name_prompt("mydeck.dek") + backed_up("MYDECK.DEK") + middle;
}

/// The deletion log of the deck file `name` with the keys of the cards deleted.
inline std::string log_of(const std::string& name, const std::vector<std::string>& keys) {
  std::string log = "Cards Removed from " + name + "\r\n\r\n";
  for (const std::string& key : keys) log += key + "\r\n";
  return log;
}

}  // namespace tk::deleter::screens

#endif  // TK_TESTS_SCREENS_H_
