// The viewer's dialogue: the deck file name and its check, the output type, and the trap; the card
// prompts are in lookup.cc and the card output file in output_file.cc.

#include "viewer/viewer.h"

#include <string>
#include <string_view>

#include "common/console/text_file.h"
#include "common/deck/deck_file.h"
#include "common/program.h"
#include "viewer/lookup.h"
#include "viewer/output_file.h"

namespace tk::viewer {

namespace {

constexpr std::string_view kOpeningLines[] = {
    "",
    "",
    "",
    "                        Welcome to the TALVEK PBEM SYSTEM",
    " ",
    "                    TKDKVIEW.EXE is for Viewing Cards in Dodizuzas",
    "                            Generated with TKDKGEN.EXE. ",
    "",
    "",
    "                                  Version 1.2",
    "                                February 6, 1993",
    "",
    "",
};

constexpr std::string_view kClosingLines[] = {
    " ",
    "             Copyright (c) 2026 The Talvek PBEM suite developers",
    "                 Distributed under the MIT License; see the LICENSE file.",
    " ",
    "             ",
    "                        ",
};

void opening_screen(Console& console) {
  console.clear_screen();
  write_lines(console, kOpeningLines);
}

Step deck_file_prompt(Console& console, ViewerState& state) {
  state.deck_file_name = console.ask_text("Please Enter Your Deck File Name: ", false);
  console.empty_line();
  if (!state.deck_file_name.empty()) return Step::kValidation;
  console.empty_line();
  std::string answer = console.ask_text(
      "You Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) ", false);
  if (answer_is(answer, "N")) {
    console.empty_line();
    return Step::kDeckFilePrompt;
  }
  return Step::kEnd;
}

Step validation(Console& console, ViewerState& state) {
  bool accepted = false;
  if (!ran_with_file_found([&] { accepted = is_deck_file(console, state.deck_file_name); })) {
    return deck_file_missing(console, state);
  }
  if (!accepted) return Step::kNotADeckFile;
  console.empty_line();
  console.write_item(kScreen, "The DeckFile Being Used Is < ", Ending::kJoined);
  console.write_item(kScreen, deck_name(state), Ending::kJoined);
  console.write_item(kScreen, " > for ", Ending::kJoined);
  console.write_item(kScreen, "Talvek", Ending::kJoined);
  console.write_item(kScreen, ".", Ending::kLineEnd);
  // Every lookup in a file without card lines (a reply quoted them, say) finds nothing.
  bool cards = false;
  if (!ran_with_file_found([&] { cards = holds_card_line(console, state.deck_file_name); })) {
    return deck_file_missing(console, state);
  }
  if (!cards) console.write_line(kNoCardLinesMessage);
  return Step::kOutputType;
}

Step not_a_deck_file(Console& console, ViewerState& state) {
  console.clear_screen();
  console.write_item(kScreen, deck_name(state), Ending::kJoined);
  console.write_item(kScreen, " Is Not a DeckFile for Talvek!", Ending::kLineEnd);
  console.empty_line();
  std::string answer =
      console.ask_text("Do You Wish to Enter Another File Name? (Y or N) :", false);
  if (answer_is(answer, "Y")) {
    console.empty_line();
    return Step::kDeckFilePrompt;
  }
  return Step::kEnd;
}

Step output_type_dialogue(Console& console, ViewerState& state) {
  console.empty_line();
  state.output_type =
      upper_case(console.ask_text("Enter Output Type, S (Screen), F (File), B (Both): ", false));
  if (state.output_type == "S") return Step::kFirstCardPrompt;
  if (state.output_type == "F") return Step::kChooseOutputFile;
  if (state.output_type == "B") {
    state.both_flag = true;
    return Step::kChooseOutputFile;
  }
  console.clear_screen();
  console.empty_line();
  console.write_line("You Did Not Enter an Output Type.");
  console.empty_line();
  state.output_type =
      upper_case(console.ask_text("Enter S (Screen), F (File), B (Both), or Q (Quit): ", false));
  // A "B" given here leaves both_flag to the first lookup, which sets it all the same.
  if (state.output_type == "S") return Step::kFirstCardPrompt;
  if (state.output_type == "F" || state.output_type == "B") return Step::kChooseOutputFile;
  return Step::kEnd;
}

Step leave_question(Console& console, ViewerState& state) {
  std::string answer = console.ask_text("Do you Wish to Leave the Program (Y or N): ", false);
  console.empty_line();
  if (!answer_is(answer, "N")) return Step::kEnd;
  // The deck file may have gone during lookups: nothing of that run carries over, and list
  // entries not yet written to the card output file are dropped.
  state = ViewerState{};
  return Step::kDeckFilePrompt;
}

// Any error that no step expects starts the viewer over, with every field at its initial value.
Step start_over(Console& console, ViewerState& state, const Error& error) {
  console.report_unrecoverable(error);
  console.empty_line();
  console.ask_text("Hit Any Key To Continue: ", false);
  console.files.close_all_quietly();
  state = ViewerState{};
  return Step::kOpeningScreen;
}

// The normal end: the closing lines on a clear screen, and every file closed.
Step closing_screen(Console& console) {
  console.clear_screen();
  write_lines(console, kClosingLines);
  console.end_program();
  return Step::kFinished;
}

}  // namespace

Step run_step(Console& console, ViewerState& state, Step step) {
  switch (step) {
    case Step::kOpeningScreen:
      opening_screen(console);
      return Step::kDeckFilePrompt;
    case Step::kDeckFilePrompt:
      return deck_file_prompt(console, state);
    case Step::kValidation:
      return validation(console, state);
    case Step::kNotADeckFile:
      return not_a_deck_file(console, state);
    case Step::kOutputType:
      return output_type_dialogue(console, state);
    case Step::kLeaveQuestion:
      return leave_question(console, state);
    case Step::kChooseOutputFile:
      return choose_output_file(console, state);
    case Step::kOutputFileExists:
      return output_file_exists(console, state);
    case Step::kFirstCardPrompt:
      return first_card_prompt(console, state);
    case Step::kNextCardPrompt:
      return next_card_prompt(console, state);
    case Step::kEnd:
      return closing_screen(console);
    case Step::kFinished:
      break;
  }
  return Step::kFinished;
}

Step trap(Console& console, ViewerState& state, const Error& error) {
  return start_over(console, state, error);
}

void run(Console& console) {
  run_steps(console, Step::kOpeningScreen, run_step, trap);
}

}  // namespace tk::viewer
