// The generator's dialogue: the number question, the shuffle, the deck file name and its
// existence test, and the writing of the deck file.

#include "generator/generator.h"

#include <array>
#include <string>
#include <string_view>

#include "common/deck/card_reference.h"
#include "common/deck/catalogue.h"
#include "common/deck/deck_file.h"
#include "common/program.h"

namespace tk::generator {

namespace {

constexpr std::string_view kLeavePrompt = "Do You Want to Leave the Program, (Y or N): ";

constexpr std::string_view kOpeningLines[] = {
    "                      Talvek Deck Generation Program",
    "                                     for",
    "                       The Creation of DodiZuza Files",
    "                                     for",
    "                    Playing Talvek, Yorsa, and Kemharo",
    "                                   by PBEM",
    "",
    "                   The PBEM System Uses the Companion Manual",
    "                                  TKPBEM.TXT",
    "                          and the Companion Programs",
    "                        TKDKVIEW.EXE for Viewing Cards",
    "                                     and",
    "                        TKDKDEL.EXE for Removing Cards",
    " ",
    "                                 Version 1.3",
    "",
    "                                January 1, 1993",
    "",
    "",
};

constexpr std::string_view kClosingLines[] = {
    " ",
    "            Copyright (c) 2026 The Talvek PBEM suite developers",
    "                Distributed under the MIT License; see the LICENSE file.",
    " ",
    "            ",
    "                         ",
};

void opening_screen(Console& console) {
  console.clear_screen();
  write_lines(console, kOpeningLines);
}

// The closing lines go on under the last message, on the screen as it stands.
Step closing_screen(Console& console) {
  write_lines(console, kClosingLines);
  console.end_program();
  return Step::kFinished;
}

bool wants_to_stay(Console& console) {
  return answer_is(console.ask_text(kLeavePrompt, true), "N");
}

Step seed_prompt(Console& console, GeneratorState& state) {
  console.write_line("Input a Number between 32768 and -32768. Decimal Numbers are Allowed.");
  console.empty_line();
  state.seed = console.ask_number("Enter Number: ", false);
  // An empty answer reads as 0 as well, so 0 can never be a seed.
  if (state.seed == 0) return Step::kSeedNotEntered;
  if (!is_seed(state.seed)) return Step::kSeedOutOfRange;
  state.seed = recorded_seed(state.seed);
  return Step::kShuffle;
}

Step seed_not_entered(Console& console) {
  console.clear_screen();
  console.empty_line();
  console.write_line("You Did Not Enter a Number.");
  console.empty_line();
  bool stay = wants_to_stay(console);
  console.empty_line();
  return stay ? Step::kSeedPrompt : Step::kLeaving;
}

Step seed_out_of_range(Console& console, const GeneratorState& state) {
  console.clear_screen();
  console.write_item(kScreen, "You Entered: ", Ending::kJoined);
  console.write_item(kScreen, state.seed, Ending::kLineEnd);
  console.empty_line();
  console.write_line("Number must be between 32768 and -32768.");
  console.empty_line();
  return Step::kSeedPrompt;
}

Step shuffle_deck(GeneratorState& state) {
  RandomGenerator random;
  seed_random(random, state.seed);
  shuffle(state.deck, random);
  return Step::kNamePrompt;
}

Step name_prompt(Console& console, GeneratorState& state) {
  console.write_line(" ");
  state.name = console.ask_text("Enter the Name of the DeckFile You Wish to Create: ", true);
  return state.name.empty() ? Step::kNameMissing : Step::kExistenceTest;
}

Step name_missing(Console& console) {
  console.clear_screen();
  console.empty_line();
  console.write_line("You Did Not Enter a File Name.");
  console.empty_line();
  return wants_to_stay(console) ? Step::kNamePrompt : Step::kLeaving;
}

Step existence_test(Console& console, const GeneratorState& state) {
  // A free name is the usual answer, so it is no error here; any other failure goes to the trap.
  if (!console.files.open_if_found(state.name, FileMode::kInput, kDeckChannel)) {
    return Step::kWriting;
  }
  console.files.close(kDeckChannel);
  return Step::kFileExists;
}

// The existing file may hold months of a game, so any answer that says no keeps it: one whose
// first character after blanks is N or n, as "no" is. An empty answer says nothing and is asked
// again; Y and every other answer overwrite.
bool overwrite_answer(Console& console) {
  while (true) {
    std::string typed = console.ask_text("Do You Want to Overwrite It? (Y or N): ", false);
    std::string_view answer = trim_blanks(typed);
    if (answer.empty()) continue;
    if (answer.front() != 'N' && answer.front() != 'n') return true;
    console.clear_screen();
    return false;
  }
}

Step file_exists(Console& console, const GeneratorState& state) {
  console.clear_screen();
  console.empty_line();
  console.write_item(kScreen, "File ", Ending::kJoined);
  console.write_item(kScreen, upper_case(state.name), Ending::kJoined);
  console.write_item(kScreen, " Exists.", Ending::kLineEnd);
  console.empty_line();
  return overwrite_answer(console) ? Step::kWriting : Step::kNamePrompt;
}

Step writing(Console& console, const GeneratorState& state) {
  write_deck_file(console, state.name, state.seed, position_numbers(state.deck), catalogue());
  return Step::kDone;
}

Step done(Console& console, const GeneratorState& state) {
  console.clear_screen();
  console.empty_line();
  console.write_item(kScreen, "The Deckfile <", Ending::kJoined);
  console.write_item(kScreen, upper_case(state.name), Ending::kJoined);
  console.write_item(kScreen, "> has been Created Using the Number: ", Ending::kJoined);
  console.write_item(kScreen, state.seed, Ending::kJoined);
  console.write_item(kScreen, std::string_view{}, Ending::kLineEnd);
  return Step::kEnd;
}

Step leaving(Console& console) {
  console.clear_screen();
  return Step::kEnd;
}

}  // namespace

Step run_step(Console& console, GeneratorState& state, Step step) {
  switch (step) {
    case Step::kOpeningScreen:
      opening_screen(console);
      return Step::kSeedPrompt;
    case Step::kSeedPrompt:
      return seed_prompt(console, state);
    case Step::kSeedNotEntered:
      return seed_not_entered(console);
    case Step::kSeedOutOfRange:
      return seed_out_of_range(console, state);
    case Step::kShuffle:
      return shuffle_deck(state);
    case Step::kNamePrompt:
      return name_prompt(console, state);
    case Step::kNameMissing:
      return name_missing(console);
    case Step::kExistenceTest:
      return existence_test(console, state);
    case Step::kFileExists:
      return file_exists(console, state);
    case Step::kWriting:
      return writing(console, state);
    case Step::kDone:
      return done(console, state);
    case Step::kLeaving:
      return leaving(console);
    case Step::kEnd:
      return closing_screen(console);
    case Step::kFinished:
      break;
  }
  return Step::kFinished;
}

// No step expects an error: the existence test asks for a free name without raising one.
Step trap(Console& console, GeneratorState& /*state*/, const Error& error) {
  stop_with_report(console, error);
}

void run(Console& console) {
  run_steps(console, Step::kOpeningScreen, run_step, trap);
}

}  // namespace tk::generator
