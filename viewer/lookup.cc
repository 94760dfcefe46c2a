// The viewer's card prompts: the quit question and the NUMBER command, the entry error screens,
// and each lookup into the found-cards list of ten, which is emptied when full, after being
// written out when there is a card output file.

#include "viewer/lookup.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/console/text_file.h"
#include "common/deck/card_reference.h"
#include "common/deck/deck_file.h"
#include "common/error.h"
#include "viewer/output_file.h"

namespace tk::viewer {

namespace {

// Screen mode is the output type "S"; both mode has it too once the first lookup turned "B" into
// "S".
bool screen_mode(const ViewerState& state) {
  return state.output_type == "S";
}

Step prompt_of_stage(const ViewerState& state) {
  return state.entry_stage == 1 ? Step::kFirstCardPrompt : Step::kNextCardPrompt;
}

Step quit_or(Console& console, std::string_view prompt, Step on_no) {
  std::string answer = console.ask_text(prompt, false);
  return answer_is(answer, "N") ? on_no : Step::kEnd;
}

Step number_command(Console& console, ViewerState& state) {
  console.files.close(kDeckChannel);
  if (!console.files.open_if_found(state.deck_file_name, FileMode::kInput, kDeckChannel)) {
    return deck_file_missing(console, state);
  }
  // Each line with "Number" replaces the screen, so the last one (the seed line) stays alone.
  while (!console.files.at_end_of_file(kDeckChannel)) {
    std::string line = console.files.read_line(kDeckChannel);
    if (line.find("Number") == std::string::npos) continue;
    console.clear_screen();
    console.write_line(line);
  }
  console.files.close(kDeckChannel);
  console.empty_line();
  return quit_or(console, "Do You Want to Quit (Y or N): ", Step::kFirstCardPrompt);
}

// An empty line follows the message, but not the bad-input one, and the range error of a
// position number has it only at the next card prompt.
bool empty_line_after(EntryError error, int entry_stage) {
  return error != EntryError::kBadInput &&
         (error != EntryError::kPositionRange || entry_stage == 2);
}

Step entry_error_screen(Console& console, const ViewerState& state, const CardReference& ref) {
  console.clear_screen();
  console.write_item(kScreen, "You Entered: ", Ending::kJoined);
  console.write_item(kScreen, ref.shown, Ending::kLineEnd);
  console.empty_line();
  console.write_line(entry_error_message(ref.error));
  if (empty_line_after(ref.error, state.entry_stage)) console.empty_line();
  return prompt_of_stage(state);
}

// Makes room for the result of a lookup: the first lookup starts the list, and a full list is
// emptied, after being written out when there is a card output file.
void make_room(Console& console, ViewerState& state) {
  if (state.entry_stage == 1) {
    state.found_cards.clear();
    return;
  }
  if (state.found_cards.size() < kMaxFoundCards) return;
  if (screen_mode(state) && !state.both_flag) {
    state.found_cards.clear();
  } else {
    write_full_list(console, state);
  }
}

void print_not_found(Console& console, const ViewerState& state, std::string_view middle) {
  console.empty_line();
  console.write_item(kScreen, state.card_entry, Ending::kJoined);
  console.write_item(kScreen, middle, Ending::kJoined);
  console.write_item(kScreen, deck_name(state), Ending::kJoined);
  console.write_item(kScreen, ".", Ending::kLineEnd);
  console.empty_line();
}

Step lookup(Console& console, ViewerState& state) {
  if (state.entry_stage == 1 && state.output_type == "B") {
    state.both_flag = true;
    state.output_type = "S";
  }
  make_room(console, state);
  std::optional<std::string> line;
  if (!ran_with_file_found(
          [&] { line = find_card_line(console, state.deck_file_name, state.card_entry); })) {
    return deck_file_missing(console, state);
  }
  if (line) {
    state.found_cards.push_back(*line);
    if (screen_mode(state)) {
      show_found_cards(console, state);
    } else {
      console.empty_line();
      console.write_item(kScreen, state.card_entry, Ending::kJoined);
      console.write_item(kScreen, " Found.", Ending::kLineEnd);
      console.empty_line();
    }
    return Step::kNextCardPrompt;
  }
  std::string note = state.card_entry + " Not in " + deck_name(state);
  if (!screen_mode(state)) {
    print_not_found(console, state, " not in ");
    note += ".";
  } else if (state.entry_stage == 1) {
    // The first note on the screen keeps no full stop, unlike every later one.
    print_not_found(console, state, " Not in Deckfile ");
  } else {
    print_not_found(console, state, " Not in ");
    note += ".";
  }
  state.found_cards.push_back(note);
  return Step::kNextCardPrompt;
}

Step normalise_and_look_up(Console& console, ViewerState& state) {
  CardReference ref = normalise_card_reference(state.card_entry);
  if (ref.error != EntryError::kNone) return entry_error_screen(console, state, ref);
  state.card_entry = ref.key;
  return lookup(console, state);
}

}  // namespace

Step first_card_prompt(Console& console, ViewerState& state) {
  console.empty_line();
  console.write_line("Enter Either a Position Number Between 201 and 362 or");
  console.write_line("a Card Number between 1 and 162 in the Form  A#H.");
  console.empty_line();
  state.card_entry = console.ask_text("Enter the Number for the Card You Wish to View: ", false);
  state.entry_stage = 1;
  state.card_entry = std::string(trim_blanks(state.card_entry));
  if (state.card_entry.empty()) {
    console.empty_line();
    Step next =
        quit_or(console, "Your Did Not Enter a Card Number!. Do You Want to Quit (Y or N): ",
                Step::kFirstCardPrompt);
    if (next == Step::kFirstCardPrompt) console.empty_line();
    return next;
  }
  if (upper_case(state.card_entry) == "NUMBER") return number_command(console, state);
  return normalise_and_look_up(console, state);
}

Step next_card_prompt(Console& console, ViewerState& state) {
  if (screen_mode(state)) console.empty_line();
  state.entry_stage = 2;
  state.card_entry = console.ask_text("Enter the Next Number or Return to Exit: ", false);
  if (state.card_entry.empty()) {
    if (screen_mode(state) && !state.both_flag) return Step::kEnd;
    return finish_with_output_file(console, state);
  }
  return normalise_and_look_up(console, state);
}

void show_found_cards(Console& console, const ViewerState& state) {
  console.clear_screen();
  console.write_item(kScreen, "CARDS From Deckfile <", Ending::kJoined);
  console.write_item(kScreen, deck_name(state), Ending::kJoined);
  console.write_item(kScreen, ">", Ending::kLineEnd);
  console.empty_line();
  for (const std::string& entry : state.found_cards) console.write_line(entry);
  console.empty_line();
}

}  // namespace tk::viewer
