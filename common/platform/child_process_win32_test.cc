// The Windows rules of the child process twin: the environment's names in any letter case, the
// names that cmd.exe takes whole only between double quotes, and the interpreter started with
// COPYCMD=/Y, its standard input on NUL and its exit code as its status.

#include "common/platform/child_process.h"

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/process.h"
#include "tests/run_program.h"

namespace tk::platform {
namespace {

using testing::TempFolder;

std::string system_interpreter() {
  wchar_t path[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  return length > 0 && length < MAX_PATH
             ? std::filesystem::path(std::wstring(path, length)).string()
             : std::string();
}

TEST(WindowsEnvironment, NamesMatchInAnyLetterCaseAndAnEmptyValueIsNone) {
  struct Case {
    std::vector<std::string> entries;
    std::optional<std::string> value;
  };
  const std::vector<Case> cases = {
      {{"ComSpec=C:\\Windows\\system32\\cmd.exe"}, "C:\\Windows\\system32\\cmd.exe"},
      {{"PATH=C:\\", "comspec=first", "COMSPEC=second"}, "first"},
      {{"COMSPECX=x", "XCOMSPEC=y", "COMSPE=z", "COMSPEC"}, std::nullopt},
      {{"COMSPEC="}, std::nullopt},
      {{"=C:=C:\\games", "COMSPEC=a=b"}, "a=b"},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<const char*> entries;
    for (const std::string& entry : c.entries) entries.push_back(entry.c_str());
    entries.push_back(nullptr);
    EXPECT_EQ(environment_value(entries.data(), "COMSPEC"), c.value)
        << (c.entries.empty() ? "(none)" : c.entries.back());
  }
  // The running program's own environment has the system's spelling.
  EXPECT_EQ(environment_value(environment_entries(), "COMSPEC"), system_interpreter());
}

// Without COMSPEC the deleter's interpreter is tkcmd.exe beside it.
TEST(WindowsEnvironment, WithoutComspecTkcmdExeBesideTheProgram) {
  TempFolder folder;
  folder.write("tkcmd.exe", "");
  const char* none[] = {"COMSPEC=", nullptr};
  EXPECT_EQ(find_command_interpreter(none, folder.path() + "\\tkdkdel.exe"),
            folder.path() + "/tkcmd.exe");
}

TEST(WindowsInterpreter, EveryNameIsQuotedAndNamesCmdWouldExpandAreRefused) {
  struct Case {
    std::string name;
    std::string quoted;  // "" when refused with 64
  };
  const std::vector<Case> cases = {
      {"GAME1.DEK", "\"GAME1.DEK\""},
      {"Game&Fun.DEK", "\"Game&Fun.DEK\""},
      {"C:\\My Games\\deck (1).dek", "\"C:\\My Games\\deck (1).dek\""},
      {"a^b|c<d>e.dek", "\"a^b|c<d>e.dek\""},
      {"100%.dek", ""},
      {"%PATH%", ""},
      {"wow!.dek", ""},
      {"say \"hi\".dek", ""},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(quoted_for_interpreter(c.name), c.quoted) << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(c.quoted, "") << c.name;
      EXPECT_EQ(e.code(), kBadFileName) << c.name;
    }
  }
}

// The child gets COPYCMD=/Y in the place of any COPYCMD of ours, reads NUL, and its exit code
// comes back as its status; a program that cannot be started is 5.
TEST(WindowsInterpreter, RunChildSetsCopycmdAndGivesTheExitCode) {
  const std::string cmd = system_interpreter();
  ASSERT_NE(cmd, "");
  TempFolder folder;
  testing::InFolder inside(folder.path());
  SetEnvironmentVariableW(L"copycmd", L"/-Y");
  ChildOutcome outcome = run_child(cmd, {cmd, "/C", "set COPYCMD>copycmd.txt"});
  SetEnvironmentVariableW(L"copycmd", nullptr);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_FALSE(outcome.killed);
  EXPECT_EQ(folder.read("copycmd.txt"), "COPYCMD=/Y\r\n");

  outcome = run_child(cmd, {cmd, "/C", "more>input.txt"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(folder.read("input.txt"), "");

  outcome = run_child(cmd, {cmd, "/C", "exit 57"});
  EXPECT_EQ(outcome.status, 57);
  EXPECT_FALSE(outcome.killed);

  try {
    run_child(folder.file("missing.exe"), {folder.file("missing.exe"), "/C", "copy a b"});
    ADD_FAILURE() << "a missing program started";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), kIllegalFunctionCall);
  }
}

}  // namespace
}  // namespace tk::platform
