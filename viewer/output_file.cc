// The card output file: its name, the choice for one that exists, and the writes of the
// found-cards list with its header and count.

#include "viewer/output_file.h"

#include <string>

#include "common/console/text_file.h"
#include "common/deck/deck_file.h"
#include "common/error.h"

namespace tk::viewer {

namespace {

constexpr int kOutputChannel = 2;

FileMode open_mode(const ViewerState& state) {
  if (state.existing_file_mode == ExistingFileMode::kAppendFile || state.continuation_flag)
    return FileMode::kAppend;
  return FileMode::kOutput;
}

void write_header(Console& console, const ViewerState& state) {
  console.write_item(kOutputChannel, "CARDS From Deckfile <", Ending::kJoined);
  console.write_item(kOutputChannel, deck_name(state), Ending::kJoined);
  console.write_item(kOutputChannel, ">", Ending::kLineEnd);
}

// One write of the found-cards list; an appended run is set off by an empty line instead of
// the header, and a run that has written a full list already goes on without either.
void write_found_cards(Console& console, ViewerState& state) {
  // The name as typed: on a file system that tells letter cases apart the upper-cased name
  // would be another file.
  console.files.open(state.output_file_name, open_mode(state), kOutputChannel);
  if (state.existing_file_mode == ExistingFileMode::kAppendFile) {
    console.write_item(kOutputChannel, std::string_view{}, Ending::kLineEnd);
  } else if (!state.continuation_flag) {
    console.write_item(kOutputChannel, std::string_view{}, Ending::kLineEnd);
    write_header(console, state);
    console.write_item(kOutputChannel, std::string_view{}, Ending::kLineEnd);
  }
  for (const std::string& entry : state.found_cards)
    console.write_item(kOutputChannel, entry, Ending::kLineEnd);
  console.files.close(kOutputChannel);
}

// A card output file that does not exist yet is made at the first write.
Step new_output_file(Console& console, ViewerState& state) {
  state.existing_file_mode = ExistingFileMode::kNone;
  console.empty_line();
  console.write_item(kScreen, "File ", Ending::kJoined);
  console.write_item(kScreen, output_name(state), Ending::kJoined);
  console.write_item(kScreen, " Will be Used for Card Data.", Ending::kLineEnd);
  return Step::kFirstCardPrompt;
}

}  // namespace

Step choose_output_file(Console& console, ViewerState& state) {
  console.clear_screen();
  console.write_line("Enter the File Name for Card Output or");
  state.output_file_name = console.ask_text("or Return for Default File <CARDS.TK> : ", false);
  if (state.output_file_name.empty()) state.output_file_name = kDefaultOutputFile;
  if (!console.files.open_if_found(state.output_file_name, FileMode::kInput, kOutputChannel)) {
    return new_output_file(console, state);
  }
  console.files.close(kOutputChannel);
  return Step::kOutputFileExists;
}

Step output_file_exists(Console& console, ViewerState& state) {
  console.empty_line();
  console.write_item(kScreen, output_name(state), Ending::kJoined);
  console.write_item(kScreen, " Already Exists!", Ending::kLineEnd);
  console.empty_line();
  console.write_line("Do You Want to Append, Overwrite, or Use Another File?");
  console.empty_line();
  std::string answer =
      console.ask_text("Enter Choice, A = Append, O = Overwrite, F = New File: ", false);
  console.empty_line();
  console.clear_screen();
  if (answer_is(answer, "A")) {
    state.existing_file_mode = ExistingFileMode::kAppendFile;
    return Step::kFirstCardPrompt;
  }
  if (answer_is(answer, "O")) {
    state.existing_file_mode = ExistingFileMode::kOverwriteFile;
    return Step::kFirstCardPrompt;
  }
  if (answer_is(answer, "F")) return Step::kChooseOutputFile;
  console.empty_line();
  answer =
      console.ask_text("You Must Enter Either A, O, or F. Do You Want to Quit? (Y or N) ", false);
  return answer_is(answer, "N") ? Step::kOutputFileExists : Step::kEnd;
}

void write_full_list(Console& console, ViewerState& state) {
  if (state.flush_state != FlushState::kOn) {
    state.flush_state = FlushState::kOff;
    write_found_cards(console, state);
    state.flush_state = FlushState::kOn;
  }
  state.found_cards.clear();
  state.continuation_flag = true;
  state.flush_state = FlushState::kNone;
}

namespace {

// One write of the list with its count message, as at the finish.
void write_found_cards_and_count(Console& console, ViewerState& state) {
  state.flush_state = FlushState::kNone;
  write_found_cards(console, state);
  console.empty_line();
  console.write_item(kScreen, static_cast<int>(state.found_cards.size()), Ending::kJoined);
  console.write_item(kScreen, "Cards Have Been Written to ", Ending::kJoined);
  console.write_item(kScreen, output_name(state), Ending::kJoined);
  console.write_item(kScreen, ".", Ending::kLineEnd);
}

}  // namespace

Step finish_with_output_file(Console& console, ViewerState& state) {
  write_found_cards_and_count(console, state);
  return Step::kEnd;
}

void write_cards_found_so_far(Console& console, ViewerState& state) {
  bool to_file = state.output_type == "F" || state.both_flag;
  if (!to_file || state.found_cards.empty()) return;
  write_found_cards_and_count(console, state);
  state.found_cards.clear();
  state.continuation_flag = true;
}

Step deck_file_missing(Console& console, ViewerState& state) {
  try {
    console.files.close(kDeckChannel);
    write_cards_found_so_far(console, state);
    console.write_item(kScreen, "File ", Ending::kJoined);
    console.write_item(kScreen, deck_name(state), Ending::kJoined);
    console.write_item(kScreen, " Not Found.", Ending::kLineEnd);
    console.empty_line();
    return Step::kLeaveQuestion;
  } catch (const Error& again) {
    console.stop_with_message(again);
  }
}

}  // namespace tk::viewer
