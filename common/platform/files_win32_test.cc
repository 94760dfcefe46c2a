// The rules of the Windows file twin that POSIX has no counterpart for: drive letters and
// backslashes, the system's error codes kept in the raised error, file identity by volume serial
// number and file index, sharing with other programs, and read-only files, which Windows refuses
// to replace and Wine replaces all the same.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/platform/files.h"
#include "tests/run_program.h"

namespace tk::platform {
namespace {

using testing::TempFolder;

TEST(WindowsFiles, FolderOfKnowsDrivesAndBackslashes) {
  struct Case {
    std::string path;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"deck.dek", "."},
      {"C:deck.dek", "C:"},
      {"C:\\deck.dek", "C:\\"},
      {"C:/deck.dek", "C:/"},
      {"\\deck.dek", "\\"},
      {"C:\\games\\deck.dek", "C:\\games"},
      {"C:\\games\\inner\\", "C:\\games\\inner"},
      {"games/inner\\deck.dek", "games/inner"},
      {"..\\deck.dek", ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
}

// Each failure is the numbered error, with the system's own code kept for the message.
TEST(WindowsFiles, FailuresKeepTheSystemsCode) {
  TempFolder folder;
  folder.write("plain.txt", "x");
  std::filesystem::create_directory(folder.file("sub"));
  struct Case {
    std::string what;
    std::function<void()> run;
    int code;
    int windows_error;
  };
  const std::vector<Case> cases = {
      {"missing file", [&] { open_file(folder.file("missing"), OpenFor::kReading); }, kFileNotFound,
       ERROR_FILE_NOT_FOUND},
      {"missing folder", [&] { open_file(folder.file("none\\missing"), OpenFor::kReading); },
       kPathNotFound, ERROR_PATH_NOT_FOUND},
      {"a file taken for a folder",
       [&] { open_file(folder.file("plain.txt\\inner"), OpenFor::kWritingEmptied); }, kPathNotFound,
       ERROR_PATH_NOT_FOUND},
      {"a folder opened as a file", [&] { open_file(folder.file("sub"), OpenFor::kReading); },
       kPathFileAccessError, ERROR_ACCESS_DENIED},
      {"a name with a character Windows does not allow",
       [&] { open_file(folder.file("a?b"), OpenFor::kWritingEmptied); }, kBadFileName,
       ERROR_INVALID_NAME},
      {"bytes that are not UTF-8",
       [&] { open_file(folder.file("\xe9t\xe9.dek"), OpenFor::kWritingEmptied); }, kBadFileName,
       ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << c.what;
      EXPECT_EQ(e.system_code(), c.windows_error) << c.what;
    }
  }
}

// A name of 255 characters, the most that a file system of Windows takes, opens; one more is
// refused with 64 before the system is asked, wherever the long name stands in the path.
TEST(WindowsFiles, NamesOfUpTo255CharactersOpen) {
  TempFolder folder;
  const std::string longest(255, 'n');
  open_file(folder.file(longest), OpenFor::kWritingEmptied).close();
  EXPECT_EQ(find_status(folder.file(longest))->kind, FileKind::kRegular);
  for (const std::string& path :
       {folder.file(longest + "n"), folder.file(longest + "n\\inner.dek")}) {
    try {
      open_file(path, OpenFor::kWritingEmptied);
      ADD_FAILURE() << path.size() << " characters: nothing raised";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), kBadFileName);
      EXPECT_EQ(e.system_code(), ERROR_FILENAME_EXCED_RANGE);
    }
  }
}

// A file is the same file under every name: the volume's serial number and the file's index on
// it, never the C runtime's st_ino, which is 0 for every file.
TEST(WindowsFiles, IdentityIsTheVolumeAndTheFileIndex) {
  TempFolder folder;
  folder.write("deck.dek", "deck");
  folder.write("other.dek", "deck");
  std::filesystem::create_hard_link(folder.file("deck.dek"), folder.file("hard.dek"));
  std::optional<FileStatus> deck = find_status(folder.file("deck.dek"));
  std::optional<FileStatus> other = find_status(folder.file("other.dek"));
  std::optional<FileStatus> hard = find_status(folder.file("hard.dek"));
  std::optional<FileStatus> dotted = find_status(folder.path() + "\\.\\deck.dek");
  ASSERT_TRUE(deck && other && hard && dotted);
  EXPECT_NE(deck->identity.number, 0u);
  EXPECT_EQ(deck->identity, hard->identity);
  EXPECT_EQ(deck->identity, dotted->identity);
  EXPECT_NE(deck->identity, other->identity);
  File open = open_file(folder.file("hard.dek"), OpenFor::kReading);
  EXPECT_EQ(status_of(open).identity, deck->identity);
  EXPECT_EQ(status_of(open).kind, FileKind::kRegular);
  EXPECT_EQ(status_of(open).size, 4u);
  EXPECT_EQ(find_status(folder.path())->kind, FileKind::kFolder);
  EXPECT_EQ(find_status(folder.file("missing")), std::nullopt);
}

// A file this program holds open can still be written and emptied by another program, as the
// system's copy command does with a deck file; the bytes are binary both ways.
TEST(WindowsFiles, AnOpenFileIsSharedWithOtherWriters) {
  TempFolder folder;
  folder.write("deck.dek", "old\r\n");
  File held = open_file(folder.file("deck.dek"), OpenFor::kReading);
  File writer = open_file(folder.file("deck.dek"), OpenFor::kWritingEmptied);
  write_all(writer, "new\n\x1a\r\r\n");
  writer.close();
  EXPECT_EQ(read_to_end(held), "new\n\x1a\r\r\n");
  held.close();
  EXPECT_EQ(folder.read("deck.dek"), "new\n\x1a\r\r\n");
}

// The replace takes bare names; a read-only file is refused with 70 and stays as it was, as
// Windows refuses it (Wine would replace it). The new file gets the old one's attributes.
TEST(WindowsFiles, RenameOverReplacesButNotAReadOnlyFile) {
  TempFolder folder;
  testing::InFolder inside(folder.path());
  folder.write("new.tmp", "new");
  folder.write("deck.dek", "old");
  rename_over("new.tmp", "deck.dek");
  EXPECT_EQ(folder.read("deck.dek"), "new");
  EXPECT_FALSE(folder.exists("new.tmp"));

  folder.write("new.tmp", "newer");
  SetFileAttributesW(L"deck.dek", FILE_ATTRIBUTE_READONLY);
  try {
    check_writable("deck.dek");
    ADD_FAILURE() << "a read-only file counts as writable";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), kPermissionDenied);
  }
  try {
    rename_over("new.tmp", "deck.dek");
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), kPermissionDenied);
  }
  EXPECT_EQ(folder.read("deck.dek"), "new");
  SetFileAttributesW(L"deck.dek", FILE_ATTRIBUTE_NORMAL);
}

// A folder cannot be flushed on Windows (the replace writes through); a name that is no folder
// is refused all the same.
TEST(WindowsFiles, FlushFolderRefusesWhatIsNoFolder) {
  TempFolder folder;
  EXPECT_NO_THROW(flush_folder(folder.path()));
  folder.write("file", "");
  struct Case {
    const char* name;
    int code;
    int windows_error;
  };
  for (const Case& c : {Case{"missing", kFileNotFound, ERROR_FILE_NOT_FOUND},
                        Case{"file", kPathNotFound, ERROR_DIRECTORY}}) {
    try {
      flush_folder(folder.file(c.name));
      ADD_FAILURE() << c.name << " was flushed";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_EQ(e.system_code(), c.windows_error) << c.name;
    }
  }
}

// A temporary file is hidden until the replace gives it the attributes of the file it replaces
// (or those of a new file), through a handle opened for writing, which the flush needs too.
TEST(WindowsFiles, TemporaryFilesAreHiddenUntilTheyGetTheirAttributes) {
  TempFolder folder;
  folder.write("deck.dek", "old");
  SetFileAttributesW(std::filesystem::path(folder.file("deck.dek")).c_str(),
                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  // Without the dot of tkcmd's own prefix: Wine shows every name that starts with one hidden.
  std::string made = make_temporary_file(folder.path(), "tkcmd-");
  TemporaryFile temporary(made);
  EXPECT_EQ(folder_of(made), folder.path());
  DWORD before = GetFileAttributesW(std::filesystem::path(made).c_str());
  EXPECT_TRUE(before & FILE_ATTRIBUTE_HIDDEN);
  {
    File file = open_file(made, OpenFor::kWritingKept);
    keep_owner_and_mode(file, *find_status(folder.file("deck.dek")));
    flush_to_disk(file);
  }
  DWORD kept = GetFileAttributesW(std::filesystem::path(made).c_str());
  EXPECT_EQ(kept & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  {
    File file = open_file(made, OpenFor::kWritingKept);
    give_new_file_mode(file);
  }
  EXPECT_FALSE(GetFileAttributesW(std::filesystem::path(made).c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace
}  // namespace tk::platform
