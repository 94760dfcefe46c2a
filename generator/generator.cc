#include "generator/generator.h"

#include <array>
#include <string>
#include <string_view>

#include "common/deck_file.h"
#include "common/error.h"
#include "generator/catalogue.h"
#include "generator/shuffle.h"

namespace tk::generator {

namespace {

constexpr int kDeckChannel = 1;
constexpr double kLowestSeed = -32768;
constexpr double kHighestSeed = 32768;

constexpr std::string_view kLeavePrompt = "Do You Want to Leave the Program, (Y or N): ";

constexpr std::array<std::string_view, 19> kBanner = {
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

constexpr std::array<std::string_view, 6> kClosingBanner = {
    " ",
    "            Copyright (c) 2026 The Talvek PBEM suite developers",
    "                Distributed under the MIT License; see the LICENSE file.",
    " ",
    "            ",
    "                         ",
};

enum class Step {
  kBanner,          // clear, banner, deck array in identity order
  kSeedPrompt,      // range line and the number question
  kSeedNotEntered,  // the answer was 0: message and leave question
  kSeedOutOfRange,  // "You Entered: " and the number, then the range message
  kShuffle,         // seeding and swap steps; nothing shown
  kNamePrompt,      // blank line and the name question
  kNameMissing,     // empty name: message and leave question
  kExistenceTest,   // open for reading: error 53 means the name is free
  kFileExists,      // exists message and the overwrite question
  kWriting,         // the deck file, written whole
  kDone,            // final message
  kLeaving,         // clear after a leave answer
  kClosing,         // closing banner and the normal end
};

struct GeneratorState {
  double seed = 0;
  DeckArray deck{};
  std::string name;
};

bool wants_to_stay(Console& console) {
  return answer_is(console.ask_text(kLeavePrompt, true), "N");
}

Step run_step(Console& console, GeneratorState& state, Step step) {
  switch (step) {
    case Step::kBanner:
      console.clear_screen();
      for (std::string_view line : kBanner) console.write_line(line);
      state.deck = identity_deck();
      return Step::kSeedPrompt;

    case Step::kSeedPrompt:
      console.write_line("Input a Number between 32768 and -32768. Decimal Numbers are Allowed.");
      console.empty_line();
      state.seed = console.ask_number("Enter Number: ", false);
      // An empty answer reads as 0 as well, so 0 can never be a seed.
      if (state.seed == 0) return Step::kSeedNotEntered;
      if (state.seed >= kLowestSeed && state.seed <= kHighestSeed) return Step::kShuffle;
      return Step::kSeedOutOfRange;

    case Step::kSeedNotEntered: {
      console.clear_screen();
      console.empty_line();
      console.write_line("You Did Not Enter a Number.");
      console.empty_line();
      bool stay = wants_to_stay(console);
      console.empty_line();
      return stay ? Step::kSeedPrompt : Step::kLeaving;
    }

    case Step::kSeedOutOfRange:
      console.clear_screen();
      console.write_item(kScreen, "You Entered: ", Ending::kJoined);
      console.write_item(kScreen, state.seed, Ending::kLineEnd);
      console.empty_line();
      console.write_line("Number must be between 32768 and -32768.");
      console.empty_line();
      return Step::kSeedPrompt;

    case Step::kShuffle: {
      RandomGenerator random;
      seed_random(random, state.seed);
      shuffle(state.deck, random);
      return Step::kNamePrompt;
    }

    case Step::kNamePrompt:
      console.write_line(" ");
      state.name = console.ask_text("Enter the Name of the DeckFile You Wish to Create: ", true);
      return state.name.empty() ? Step::kNameMissing : Step::kExistenceTest;

    case Step::kNameMissing:
      console.clear_screen();
      console.empty_line();
      console.write_line("You Did Not Enter a File Name.");
      console.empty_line();
      return wants_to_stay(console) ? Step::kNamePrompt : Step::kLeaving;

    case Step::kExistenceTest:
      // A free name raises 53 here, which the trap turns into the writing step.
      console.files.open(state.name, FileMode::kInput, kDeckChannel);
      console.files.close(kDeckChannel);
      return Step::kFileExists;

    case Step::kFileExists:
      console.clear_screen();
      console.empty_line();
      console.write_item(kScreen, "File ", Ending::kJoined);
      console.write_item(kScreen, upper_case(state.name), Ending::kJoined);
      console.write_item(kScreen, " Exists.", Ending::kLineEnd);
      console.empty_line();
      if (answer_is(console.ask_text("Do You Want to Overwrite It? (Y or N): ", false), "N")) {
        console.clear_screen();
        return Step::kNamePrompt;
      }
      return Step::kWriting;

    case Step::kWriting:
      write_deck_file(console, state.name, state.seed, position_numbers(state.deck), catalogue());
      return Step::kDone;

    case Step::kDone:
      console.clear_screen();
      console.empty_line();
      console.write_item(kScreen, "The Deckfile <", Ending::kJoined);
      console.write_item(kScreen, upper_case(state.name), Ending::kJoined);
      console.write_item(kScreen, "> has been Created Using the Number: ", Ending::kJoined);
      console.write_item(kScreen, state.seed, Ending::kJoined);
      console.write_item(kScreen, std::string_view{}, Ending::kLineEnd);
      return Step::kClosing;

    case Step::kLeaving:
      console.clear_screen();
      return Step::kClosing;

    case Step::kClosing:
      for (std::string_view line : kClosingBanner) console.write_line(line);
      console.end_program();
  }
  return Step::kClosing;
}

// Only the existence test expects error 53; a 53 from anywhere else, such as the writing of
// the deck file, is as unrecoverable as any other error.
Step trap(Console& console, Step failed_step, const Error& error) {
  if (error.code() == kFileNotFound && failed_step == Step::kExistenceTest) return Step::kWriting;
  try {
    console.report_unrecoverable(error.code());
  } catch (const Error& again) {
    console.stop_with_message(again.code());
  }
  console.stop_after_report();
}

}  // namespace

void run(Console& console) {
  GeneratorState state;
  Step step = Step::kBanner;
  while (true) {
    try {
      step = run_step(console, state, step);
    } catch (const Error& error) {
      step = trap(console, step, error);
    }
  }
}

}  // namespace tk::generator
