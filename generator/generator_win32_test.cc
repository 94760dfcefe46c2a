// Deck file names as Windows users type them: a drive letter, backslashes, blanks and letters
// beyond ASCII. The name's bytes (UTF-8) stand in the deck file and on the screen as typed, as
// on other systems; the file system gets the name through the wide API.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/deck/card_reference.h"
#include "generator/generator_test_files.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::generator {
namespace {

using namespace screens;
using tk::testing::RunResult;
using tk::testing::TempFolder;

TEST(GeneratorOnWindows, NamesAsWindowsUsersTypeThem) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("My Games"));
  // A drive letter with a name relative to that drive's current folder, the test's folder.
  const std::string drive = folder.path().substr(0, 2) + "My Games\\Gr\xC3\xBC\xC3\x9F Gott.DEK";
  for (const std::string& typed :
       {std::string("My Games\\deck 1.dek"), std::string("My Games/deck 2.dek"), drive}) {
    SCOPED_TRACE(typed);
    RunResult run = tk::testing::run_program("tkdkgen", folder.path(), "1\n" + typed + "\n");
    EXPECT_EQ(run.output, banner() + seed_question("1") + name_question(typed) +
                              final_message(upper_case(typed), " 1 "));
    EXPECT_EQ(run.status, 0);
    std::string on_disk = folder.file(typed == drive ? typed.substr(2) : typed);
    EXPECT_EQ(tk::testing::read_file(on_disk), deck_file(typed, 1, " 1 "));
  }
  // The name beyond ASCII is the one the file system shows, in UTF-16.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.file("My Games")) /
                                      L"Gr\u00FC\u00DF Gott.DEK"));
}

}  // namespace
}  // namespace tk::generator
