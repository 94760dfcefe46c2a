// tkcmd.exe, the interpreter that the deleter uses on Windows when COMSPEC names none: it reads
// its command line as cmd.exe does ("/C", one blank, the command text as it stands), copies the
// bytes as they are, and refuses what Windows refuses.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk::tkcmd {
namespace {

using tk::testing::RunResult;
using tk::testing::TempFolder;

// The bytes of a deck file that no line-end translation may touch.
const std::string kBytes = std::string("line\r\nlf only\nlone cr\r\x1a after ctrl-z\0nul", 38);

RunResult run_tkcmd(const TempFolder& folder, const std::string& command_text) {
  tk::testing::RunOptions options;
  options.arguments = {"/C", command_text};
  return tk::testing::run_program("tkcmd", folder.path(), "", options);
}

TEST(TkcmdOnWindows, CopiesTheBytesAsTheyAreUnderNamesThatCmdWouldSplit) {
  struct Case {
    std::string command_text;
    std::string source;
    std::string destination;
    bool destination_exists;
  };
  const std::vector<Case> cases = {
      {"copy deck.dek zolddeck.bak", "deck.dek", "zolddeck.bak", false},
      {"copy deck.dek zolddeck.bak", "deck.dek", "zolddeck.bak", true},
      {"copy \"Game&Fun.DEK\" zolddeck.bak", "Game&Fun.DEK", "zolddeck.bak", true},
      {"copy #Ztktemp.xxx \"my (old) deck^1.dek\"", "#Ztktemp.xxx", "my (old) deck^1.dek", true},
      {"COPY deck.dek sub\\new.dek", "deck.dek", "sub\\new.dek", false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("sub"));
    folder.write(c.source, kBytes);
    if (c.destination_exists) folder.write(c.destination, "old bytes\r\n");
    RunResult result = run_tkcmd(folder, c.command_text);
    EXPECT_EQ(result.output, "1 file copied.\n") << c.command_text;
    EXPECT_EQ(result.error_output, "") << c.command_text;
    EXPECT_EQ(result.status, 0) << c.command_text;
    EXPECT_EQ(folder.read(c.destination), kBytes) << c.command_text;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      files += entry.is_regular_file();
    }
    // Nothing is left beside the destination.
    EXPECT_EQ(files, 2u) << c.command_text;
  }
}

// Each refusal is the numbered error, with the name, and the destination stays as it was. A
// read-only destination is refused as Windows refuses it: Wine would replace it all the same.
TEST(TkcmdOnWindows, RefusalsLeaveTheDestinationAsItWas) {
  struct Case {
    std::string command_text;
    std::string problem;
    int status;
  };
  const std::vector<Case> cases = {
      {"copy missing.dek zolddeck.bak", "File not found - missing.dek\n", 53},
      {"copy deck.dek readonly.bak", "Permission denied - readonly.bak\n", 70},
      {"copy deck.dek nofolder\\x.bak", "Path not found - nofolder\\x.bak\n", 76},
      {"copy deck.dek sub", "Path/File access error - sub\n", 75},
      {"copy \"deck.dek zolddeck.bak", "Missing closing double quote in the command\n", 5},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("sub"));
    folder.write("deck.dek", kBytes);
    folder.write("readonly.bak", "old\r\n");
    SetFileAttributesW(std::filesystem::path(folder.file("readonly.bak")).c_str(),
                       FILE_ATTRIBUTE_READONLY);
    RunResult result = run_tkcmd(folder, c.command_text);
    EXPECT_EQ(result.output, "") << c.command_text;
    EXPECT_EQ(result.error_output, c.problem) << c.command_text;
    EXPECT_EQ(result.status, c.status) << c.command_text;
    EXPECT_EQ(folder.read("readonly.bak"), "old\r\n") << c.command_text;
    EXPECT_FALSE(folder.exists("zolddeck.bak")) << c.command_text;
    EXPECT_EQ(folder.read("deck.dek"), kBytes) << c.command_text;
  }
}

}  // namespace
}  // namespace tk::tkcmd
