// The deleter's log and backup beside a deck file, read for the cards they tell of.

#include "checker/cross_check.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/console/text_file.h"
#include "common/deck/card_reference.h"
#include "common/deck/deletion_log.h"
#include "common/error.h"
#include "common/platform/files.h"

namespace tk::checker {

namespace {

constexpr int kLogChannel = 3;

std::string base_name(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` without the "./" steps at its start, which name the folder it starts from.
std::string without_dot_steps(std::string path) {
  while (path.rfind("./", 0) == 0) {
    path.erase(0, 2);
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
  }
  return path;
}

std::string in_folder(const std::string& folder, std::string_view name) {
  return folder == "." ? std::string(name) : folder + "/" + std::string(name);
}

// A key of the deleter's log and the line it stands on.
struct LogKey {
  int line;
  std::string key;
};

// The deleter's files in one folder: its log names the deck file as typed there.
struct FolderFiles {
  std::string log;
  std::string backup;
  std::vector<LogKey> keys;
};

// The keys of the log `path` when its first line names the deck file as `names` says; nothing
// when it names another file or cannot be read.
std::optional<std::vector<LogKey>> log_keys(const std::string& path,
                                            const std::function<bool(const std::string&)>& names) {
  TextFiles files;
  try {
    if (!files.open_regular(path, kLogChannel, kMostBytesBesideDeck)) return std::nullopt;
    if (files.at_end_of_file(kLogChannel)) return std::nullopt;
    std::string first = files.read_line(kLogChannel);
    if (first.rfind(kDeletionLogHeader, 0) != 0 ||
        !names(without_dot_steps(first.substr(kDeletionLogHeader.size())))) {
      return std::nullopt;
    }
    std::vector<LogKey> keys;
    for (int line = 2; !files.at_end_of_file(kLogChannel); ++line) {
      std::string key(trim_blanks(files.read_line(kLogChannel)));
      if (!key.empty()) keys.push_back({line, key});
    }
    return keys;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The deleter's files that belong to the deck file: in its own folder, where the deleter names
// it without its folder (or as given), and in the current folder, where it names it as given.
std::vector<FolderFiles> deleter_files(const std::string& deck) {
  const std::string given = without_dot_steps(deck);
  const std::string folder = platform::folder_of(deck);
  std::vector<FolderFiles> found;
  auto look = [&](const std::string& where, const std::function<bool(const std::string&)>& names) {
    FolderFiles files{in_folder(where, kDeletionLog), in_folder(where, kBackupFile), {}};
    if (std::optional<std::vector<LogKey>> keys = log_keys(files.log, names)) {
      files.keys = std::move(*keys);
      found.push_back(std::move(files));
    }
  };
  if (folder != ".") {
    look(folder, [&](const std::string& name) { return name == base_name(deck) || name == given; });
  }
  look(".", [&](const std::string& name) { return name == given; });
  return found;
}

}  // namespace

void cross_check(DeckReport& report) {
  if (report.verdict == Verdict::kCannotCheck) return;
  std::vector<FolderFiles> folders = deleter_files(report.path);
  // A card is noted once, whichever files tell of it first; a card that any log lists went
  // through the deleter.
  std::set<int> noted;
  std::set<int> logged;
  for (const FolderFiles& files : folders) {
    for (const LogKey& entry : files.keys) {
      int card = card_of_key(entry.key, report.expected);
      if (card == 0) continue;
      logged.insert(card);
      if (!report.present[card - 1] || !noted.insert(card).second) continue;
      std::string key = quoted_in_report(entry.key);
      std::string what =
          entry.key == card_number(card) ? key : key + " (card " + card_number(card) + ")";
      report.notes.push_back(
          {0, 0,
           quoted_in_report(files.log) + ", line " + std::to_string(entry.line) + ": " + what +
               " is listed as removed but is still in the deck (a tkdkdel run cut off"
               " between its log and its copy leaves this)"});
    }
  }
  for (const FolderFiles& files : folders) {
    std::optional<std::array<bool, kCardCount>> backed_up =
        cards_of_same_deck(files.backup, report);
    if (!backed_up) continue;
    for (int card : report.played) {
      if (!(*backed_up)[card - 1] || logged.count(card) != 0 || !noted.insert(card).second) {
        continue;
      }
      report.notes.push_back({0, 0,
                              quoted_in_report(files.backup) + " holds card " + card_number(card) +
                                  " (position " +
                                  std::to_string(report.expected.positions[card - 1]) +
                                  "), which is gone from the deck and not in " +
                                  quoted_in_report(files.log) + ": it left without tkdkdel"});
    }
  }
}

}  // namespace tk::checker
