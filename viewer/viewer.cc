#include "viewer/viewer.h"

#include <string>
#include <string_view>

#include "common/deck_file.h"
#include "common/text_file.h"
#include "viewer/lookup.h"
#include "viewer/output_file.h"

namespace tk::viewer {

namespace {

constexpr int kDeckChannel = 1;

void opening_screen(Console& console) {
  console.clear_screen();
  console.empty_line();
  console.empty_line();
  console.empty_line();
  console.write_line("                        Welcome to the TALVEK PBEM SYSTEM");
  console.write_line(" ");
  console.write_line("                    TKDKVIEW.EXE is for Viewing Cards in Dodizuzas");
  console.write_line("                            Generated with TKDKGEN.EXE. ");
  console.empty_line();
  console.empty_line();
  console.write_line("                                  Version 1.2");
  console.write_line("                                February 6, 1993");
  console.empty_line();
  console.empty_line();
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
  // Only the opens can fail with "File not found"; the trap reads a 53 here as a missing deck.
  state.opening = Opening::kDeckFile;
  bool accepted = is_deck_file(console, state.deck_file_name);
  state.opening = Opening::kNone;
  if (!accepted) return Step::kNotADeckFile;
  console.empty_line();
  console.write_item(kScreen, "The DeckFile Being Used Is < ", Ending::kJoined);
  console.write_item(kScreen, deck_name(state), Ending::kJoined);
  console.write_item(kScreen, " > for ", Ending::kJoined);
  console.write_item(kScreen, "Talvek", Ending::kJoined);
  console.write_item(kScreen, ".", Ending::kLineEnd);
  // Every lookup in a file without card lines (a reply quoted them, say) finds nothing.
  state.opening = Opening::kDeckFile;
  bool cards = holds_card_line(console, state.deck_file_name);
  state.opening = Opening::kNone;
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

Step start_over(Console& console, ViewerState& state, int code) {
  console.report_unrecoverable(code);
  console.empty_line();
  console.ask_text("Hit Any Key To Continue: ", false);
  console.files.close_all_quietly();
  state = ViewerState{};
  return Step::kOpeningScreen;
}

Step handle_error(Console& console, ViewerState& state, const Error& error) {
  Opening opening = state.opening;
  state.opening = Opening::kNone;
  if (error.code() == kFileNotFound && opening == Opening::kOutputFileTest) {
    state.existing_file_mode = ExistingFileMode::kNone;
    console.empty_line();
    console.write_item(kScreen, "File ", Ending::kJoined);
    console.write_item(kScreen, output_name(state), Ending::kJoined);
    console.write_item(kScreen, " Will be Used for Card Data.", Ending::kLineEnd);
    return Step::kFirstCardPrompt;
  }
  if (error.code() == kFileNotFound && opening == Opening::kDeckFile) {
    console.files.close(kDeckChannel);
    console.write_item(kScreen, "File ", Ending::kJoined);
    console.write_item(kScreen, deck_name(state), Ending::kJoined);
    console.write_item(kScreen, " Not Found.", Ending::kLineEnd);
    console.empty_line();
    return Step::kLeaveQuestion;
  }
  return start_over(console, state, error.code());
}

}  // namespace

std::string deck_name(const ViewerState& state) {
  return upper_case(state.deck_file_name);
}

std::string output_name(const ViewerState& state) {
  return upper_case(state.output_file_name);
}

void finish_viewer(Console& console) {
  console.clear_screen();
  console.write_line(" ");
  console.write_line("             Copyright (c) 2026 The Talvek PBEM suite developers");
  console.write_line("                 Distributed under the MIT License; see the LICENSE file.");
  console.write_line(" ");
  console.write_line("             ");
  console.write_line("                        ");
  console.end_program();
}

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
      break;
  }
  finish_viewer(console);
}

Step trap(Console& console, ViewerState& state, const Error& error) {
  try {
    return handle_error(console, state, error);
  } catch (const Error& again) {
    // The trap does not catch what goes wrong while it handles an error: that stops the run.
    console.stop_with_message(again.code());
  }
}

void run(Console& console) {
  ViewerState state;
  Step step = Step::kOpeningScreen;
  while (true) {
    try {
      step = run_step(console, state, step);
    } catch (const Error& error) {
      step = trap(console, state, error);
    }
  }
}

}  // namespace tk::viewer
