#include "checker/cross_check.h"

#include <set>
#include <string>
#include <vector>

#include "common/card_reference.h"
#include "common/error.h"
#include "common/file_replace.h"
#include "common/text_file.h"

namespace tk::checker {

namespace {

constexpr int kLogChannel = 3;
constexpr std::string_view kLogName = "cardnum.del";
constexpr std::string_view kBackupName = "zolddeck.bak";
constexpr std::string_view kLogHeader = "Cards Removed from ";

std::string base_name(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string in_folder(const std::string& folder, std::string_view name) {
  return folder == "." ? std::string(name) : folder + "/" + std::string(name);
}

// A key of the deleter's log and the line it stands on.
struct LogKey {
  int line;
  std::string key;
};

// The keys of the log `path` when its first line names the deck file `deck`, with or without
// its folder; nothing when it names another file or cannot be read.
std::optional<std::vector<LogKey>> log_keys(const std::string& path, const std::string& deck) {
  TextFiles files;
  try {
    files.open(path, FileMode::kInput, kLogChannel);
    if (files.at_end_of_file(kLogChannel)) return std::nullopt;
    std::string first = files.read_line(kLogChannel);
    if (first.rfind(kLogHeader, 0) != 0 ||
        base_name(first.substr(kLogHeader.size())) != base_name(deck)) {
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

}  // namespace

void cross_check(DeckReport& report) {
  if (report.verdict == Verdict::kCannotCheck) return;
  std::vector<std::string> folders = {"."};
  if (folder_of(report.path) != ".") folders.push_back(folder_of(report.path));
  // A card is noted once, whichever folder's files tell of it first.
  std::set<int> noted;
  for (const std::string& folder : folders) {
    const std::string log = in_folder(folder, kLogName);
    std::optional<std::vector<LogKey>> keys = log_keys(log, report.path);
    std::set<int> logged;
    for (const LogKey& entry : keys.value_or(std::vector<LogKey>{})) {
      int card = card_of_key(entry.key, report.expected);
      if (card == 0) continue;
      logged.insert(card);
      if (!report.present[card - 1] || !noted.insert(card).second) continue;
      std::string what = entry.key == card_number(card)
                             ? entry.key
                             : entry.key + " (card " + card_number(card) + ")";
      report.notes.push_back(
          {0, 0,
           shown(log) + ", line " + std::to_string(entry.line) + ": " + what +
               " is listed as removed but is still in the deck (a tkdkdel run cut off"
               " between its log and its copy leaves this)"});
    }
    const std::string backup = in_folder(folder, kBackupName);
    std::optional<std::array<bool, kCardCount>> backed_up = cards_of_same_deck(backup, report);
    if (!backed_up) continue;
    for (int card : report.played) {
      if (!(*backed_up)[card - 1] || logged.count(card) != 0 || !noted.insert(card).second) {
        continue;
      }
      report.notes.push_back({0, 0,
                              shown(backup) + " holds card " + card_number(card) + " (position " +
                                  std::to_string(report.expected.positions[card - 1]) +
                                  "), which is gone from the deck and not in " + shown(log) +
                                  ": it left without tkdkdel"});
    }
  }
}

}  // namespace tk::checker
