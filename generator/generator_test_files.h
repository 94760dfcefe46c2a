#ifndef TK_GENERATOR_GENERATOR_TEST_FILES_H_
#define TK_GENERATOR_GENERATOR_TEST_FILES_H_

// What the generator's tests share: the deck file that a seed must give, and a folder's files as
// one listing, to make before a run and to compare after it.

#include <filesystem>
#include <map>
#include <string>

#include "common/deck/catalogue.h"
#include "common/deck/deck_file.h"
#include "common/deck/shuffle.h"
#include "tests/run_program.h"

namespace tk::generator {

/// A folder's files by their paths inside it.
using Files = std::map<std::string, std::string>;

// In the folder listings, a folder and a symbolic link (followed by its target) stand as
// these texts instead of their contents.
inline const std::string kFolderMark = "<folder>";
inline const std::string kLinkMark = "<link>";

// The deck file that `seed` must give, built from the catalogue and the shuffle (both checked
// on their own); `number` is the seed's text as the file shows it.
inline std::string deck_file(const std::string& name, double seed, const std::string& number) {
  DeckArray deck = shuffled_deck(seed);
  std::string file = "\r\n";
  file += "PN  Type                           RN     1 2b  3 4c 5o  6 7w  8  9  0r     #\r\n";
  file += std::string(78, '-') + "\r\n";
  for (int card = 1; card <= kCardCount; ++card) {
    file += std::to_string(200 + deck[card - 1]) + " " + std::string(catalogue_line(card)) + "\r\n";
  }
  file += "\r\nCoTkDeCk\r\n\r\n";
  file += "File Name =   " + name + "\r\n";
  file += "Number =      " + number + "\r\n";
  return file;
}

// Every file under the folder, subfolders included, by its path inside the folder.
inline Files folder_contents(const tk::testing::TempFolder& folder) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    std::string name = entry.path().lexically_relative(folder.path()).string();
    if (entry.is_symlink()) {
      files[name] = kLinkMark + std::filesystem::read_symlink(entry.path()).string();
    } else {
      files[name] = entry.is_directory() ? kFolderMark : folder.read(name);
    }
  }
  return files;
}

// Makes the files of a listing as folder_contents gives it.
inline void make_files(const tk::testing::TempFolder& folder, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (bytes == kFolderMark) {
      std::filesystem::create_directory(folder.file(name));
    } else if (bytes.starts_with(kLinkMark)) {
      std::filesystem::create_symlink(bytes.substr(kLinkMark.size()), folder.file(name));
    } else {
      folder.write(name, bytes);
    }
  }
}

}  // namespace tk::generator

#endif  // TK_GENERATOR_GENERATOR_TEST_FILES_H_
