#ifndef TK_DELETER_DELETER_TEST_RUNS_H_
#define TK_DELETER_DELETER_TEST_RUNS_H_

// What the deleter's tests share: runs of the real tkdkdel in a folder with a generated deck
// file, and the screens and deck files they are compared with.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/deck_lines.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::deleter {

inline std::string not_in(const std::string& key, const std::string& deck) {
  return "\n" + screens::to_zone(key) + "  NOT in Deckfile " + std::string(10, ' ') + deck + "\n";
}

// The not-exist dialogue for the deck file `deck`, with its answer.
inline std::string does_not_exist(const std::string& deck, const std::string& answer) {
  return screens::kClear + "\nThe File " + deck +
         " Does Not Exist.\n\nDo You Want to Quit (Y or N): " + answer + "\n\n";
}

inline const std::string kNoCard =
    "\nYour Did Not Enter a Card Number!. Do You Want to Quit (Y or N): ";

// The deck file without the card line of card `card` (1..162, or 0 for none) and the one at
// `position` (or "" for none).
inline std::string without(const std::string& deck, int card, const std::string& position) {
  std::vector<std::string> keys;
  if (card > 0) keys.push_back("A" + std::to_string(card) + "H");
  if (!position.empty()) keys.push_back(position);
  return tk::testing::without_cards(deck, keys);
}

// Writes a shell script `name` that the deleter can start as its interpreter (on POSIX).
inline void make_script(const tk::testing::TempFolder& folder, const std::string& name,
                        const std::string& body) {
  folder.write(name, "#!/bin/sh\n" + body);
  std::filesystem::permissions(folder.file(name),
                               std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
}

// Runs the real tkdkdel; without a COMSPEC it uses the real tkcmd beside it. As root, an
// unprivileged run is bound by the files' modes, as a player's run is.
inline tk::testing::RunResult run_deleter(const tk::testing::TempFolder& folder,
                                          const std::string& input, const std::string& comspec = "",
                                          bool unprivileged = false) {
  tk::testing::RunOptions options;
  options.unprivileged = unprivileged;
  if (comspec.empty()) {
    options.unset = {"COMSPEC"};
  } else {
    options.environment = {"COMSPEC=" + comspec};
  }
  return tk::testing::run_program("tkdkdel", folder.path(), input, options);
}

// A folder with mydeck.dek written by the real generator from the number 1.
class DeleterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    tk::testing::RunResult made =
        tk::testing::run_program("tkdkgen", folder_.path(), "1\nmydeck.dek\n");
    ASSERT_EQ(made.status, 0) << made.output;
    deck_ = folder_.read("mydeck.dek");
    ASSERT_EQ(tk::testing::lines_of(deck_).size(), 170u);
  }

  // An interpreter that writes each command text to "commands" and then hands it to the real
  // tkcmd, after `before` (shell lines that may end the script) has run.
  std::string recording_interpreter(const std::string& before = "") {
    make_script(folder_, "recorder",
                "printf '%s\\n' \"$2\" >>commands\n" + before + "exec '" +
                    tk::testing::program_path("tkcmd") + "' \"$@\"\n");
    return folder_.file("recorder");
  }

  tk::testing::TempFolder folder_;
  std::string deck_;
};

}  // namespace tk::deleter

#endif  // TK_DELETER_DELETER_TEST_RUNS_H_
