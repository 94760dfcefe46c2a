// tkdkcheck's command line and its reports: one deck file, two of them compared, a repair.

#include "checker/checker.h"

#include <algorithm>
#include <string_view>

#include "checker/cross_check.h"
#include "checker/deck_check.h"
#include "common/arguments.h"
#include "common/console/console.h"
#include "common/error.h"
#include "common/platform/file_replace.h"
#include "common/platform/files.h"
#include "common/process.h"

namespace tk::checker {

namespace {

constexpr std::string_view kProgram = kHelp.name;

// Report lines are wrapped to fit this width, as in a mail or a manual page; the last line,
// the outcome, never is.
constexpr std::size_t kReportWidth = 72;

// `text` as lines of at most kReportWidth columns, the first after `first` and the others
// after `next`; it is broken only at blanks outside double quotes, so a quoted text keeps
// its blanks whole, and blanks side by side stay as they are (a name may hold them). Its quoted
// parts are shown text already, whose cells are its columns.
std::string wrapped(std::string_view text, std::string_view first, std::string_view next) {
  std::vector<std::string_view> words;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ' ' && !quoted)) {
      words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string out(first);
  std::size_t column = first.size();
  bool line_empty = true;
  for (std::string_view word : words) {
    if (!line_empty && column + 1 + word.size() > kReportWidth) {
      out += "\n";
      out += next;
      column = next.size();
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += shown_cells(word, ScreenKind::kUtf8Text);
    line_empty = false;
  }
  return out + "\n";
}

struct Command {
  bool repair = false;
  std::optional<std::string> name;
  std::vector<std::string> files;
};

CheckerRun usage_error(const std::string& problem) {
  CheckerRun run;
  run.error_output = std::string(kProgram) + ": " + problem + "\n" + std::string(kHelp.usage) +
                     "More: " + std::string(kProgram) + " --help\n";
  run.status = kExitCannotCheck;
  return run;
}

// The findings of `list`, of which there are `count` in all.
std::string findings(const std::string& title, const std::vector<Finding>& list,
                     std::size_t count) {
  if (count == 0) return {};
  std::string text = title + " (" + std::to_string(count) + "):\n";
  std::size_t listed = 0;
  for (; listed < list.size() && listed < kListedFindings; ++listed) {
    text += wrapped(list[listed].text, "  ", "    ");
  }
  if (count > listed) text += "  and " + std::to_string(count - listed) + " more\n";
  return text;
}

std::string card_list(const std::vector<int>& cards, const DeckReport& report) {
  std::string text;
  for (int card : cards) {
    text +=
        "  " + std::to_string(report.expected.positions[card - 1]) + " " + card_number(card) + "\n";
  }
  return text;
}

// Everything the check of one file found; nothing for a file that cannot be checked, whose
// reason stands in the last line.
std::string report_text(const DeckReport& report) {
  if (report.verdict == Verdict::kCannotCheck) return {};
  std::string text = wrapped(
      quoted_in_report(report.path) + ": Number " + report.number + ", " +
          (report.name ? "File Name " + quoted_in_report(*report.name) : "no File Name line") +
          ", " + std::to_string(kCardCount - report.played.size()) + " of " +
          std::to_string(kCardCount) + " cards left",
      "", "  ");
  if (report.played.empty()) {
    text += "Cards played: none\n";
  } else {
    text += "Cards played (" + std::to_string(report.played.size()) + "), in position order:\n" +
            card_list(report.played, report);
  }
  text += findings("Differences", report.differences, report.difference_count);
  text += findings("Notes", report.notes, report.notes.size());
  return text;
}

std::string cannot_check(const DeckReport& report) {
  return quoted_in_report(report.path) + " cannot be checked: " + report.cannot_check;
}

std::string deck_of(const DeckReport& report) {
  return "the deck of the number " + report.number;
}

// The deleter refuses a name that its copy commands cannot carry: said here, where the players
// look right after making the deck, and not only when a card is to be removed.
void note_name_the_deleter_refuses(DeckReport& report) {
  try {
    check_copyable_name(report.path);
  } catch (const Error& error) {
    Finding note;
    note.text = "tkdkdel refuses this name: " + error_words(error);
    report.notes.push_back(note);
  }
}

DeckReport checked(const std::string& path) {
  DeckReport report = check_deck_file(path);
  cross_check(report);
  note_name_the_deleter_refuses(report);
  return report;
}

CheckerRun check_one(const std::string& path) {
  DeckReport report = checked(path);
  CheckerRun run;
  run.output = report_text(report);
  const std::string name = quoted_in_report(path);
  switch (report.verdict) {
    case Verdict::kCannotCheck:
      run.output += cannot_check(report) + ".\n";
      run.status = kExitCannotCheck;
      break;
    case Verdict::kPasses:
      run.output += name + " passes: " + deck_of(report) + " less the cards played.\n";
      run.status = kExitPassed;
      break;
    case Verdict::kDiffers:
      run.output += name + " fails: it differs from " + deck_of(report) + ".\n";
      run.status = kExitDiffered;
      break;
  }
  return run;
}

// True when `a` and `b` are equal but for the letter case of a to z.
bool equal_but_case(const std::string& a, const std::string& b) {
  return upper_case(a) == upper_case(b);
}

// True when a mail program that turned UTF-8 into Latin-1 made one name of the other.
bool equal_but_character_set(const std::string& a, const std::string& b) {
  return (is_not_utf8(a) && latin1_as_utf8(a) == b) || (is_not_utf8(b) && latin1_as_utf8(b) == a);
}

// True when `a` and `b` name one file: the same name, or another way to it.
bool one_file(const std::string& a, const std::string& b) {
  std::optional<platform::FileStatus> first = platform::find_status(a);
  std::optional<platform::FileStatus> second = platform::find_status(b);
  return first && second && first->identity == second->identity;
}

CheckerRun compare(const std::string& first_path, const std::string& second_path) {
  DeckReport first = checked(first_path);
  DeckReport second = checked(second_path);
  CheckerRun run;
  run.output = report_text(first) + report_text(second);
  const std::string both = quoted_in_report(first_path) + " and " + quoted_in_report(second_path);
  for (const DeckReport* report : {&first, &second}) {
    if (report->verdict != Verdict::kCannotCheck) continue;
    run.output += both + " cannot be compared: " + cannot_check(*report) + ".\n";
    run.status = kExitCannotCheck;
    return run;
  }

  std::vector<std::string> differences;
  std::vector<std::string> notes;
  if (first.seed != second.seed || first.number != second.number) {
    differences.push_back("the numbers differ: " + first.number + " and " + second.number);
  } else {
    for (auto [one, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
      std::vector<int> only;
      for (int card : one->played) {
        if (other->present[card - 1]) only.push_back(card);
      }
      if (only.empty()) continue;
      std::string text = "cards played in " + quoted_in_report(one->path) + " and not in " +
                         quoted_in_report(other->path) + " (" + std::to_string(only.size()) + "):";
      for (int card : only) {
        text += (card == only.front() ? " " : ", ") +
                std::to_string(one->expected.positions[card - 1]) + " " + card_number(card);
      }
      differences.push_back(text);
    }
  }
  if (first.name && second.name && *first.name != *second.name) {
    std::string names = quoted_in_report(*first.name) + " and " + quoted_in_report(*second.name);
    if (equal_but_case(*first.name, *second.name)) {
      notes.push_back("the names differ only in letter case (" + names +
                      "): that is why the checksums differ, and the decks are still in step");
    } else if (equal_but_character_set(*first.name, *second.name)) {
      notes.push_back("the names differ only in their character set (" + names +
                      "): a mail program changed it, and the decks are still in step");
    } else {
      differences.push_back("the names differ: " + names);
    }
  }
  if (one_file(first_path, second_path)) {
    notes.push_back(both +
                    " are one file: the comparison says nothing about the other"
                    " player's deck");
  }
  run.output += "Comparison of " + both + ":\n";
  for (const std::string& text : differences) run.output += wrapped(text, "  ", "    ");
  for (const std::string& text : notes) run.output += wrapped("note: " + text, "  ", "    ");
  if (differences.empty() && notes.empty()) {
    run.output += "  the same number, the same name and the same cards played\n";
  }

  bool in_step = differences.empty();
  std::vector<std::string> failing;
  for (const DeckReport* report : {&first, &second}) {
    if (report->verdict == Verdict::kDiffers) failing.push_back(quoted_in_report(report->path));
  }
  std::string fails = failing.size() == 2 ? "both fail their checks"
                      : failing.empty()   ? ""
                                          : failing.front() + " fails its check";
  if (in_step && failing.empty()) {
    run.output += both + " pass and are in step.\n";
    run.status = kExitPassed;
    return run;
  }
  if (in_step) {
    run.output += both + " are in step, but " + fails + ".\n";
  } else if (failing.empty()) {
    run.output += both + " both pass, but they are out of step.\n";
  } else {
    run.output += both + " are out of step, and " + fails + ".\n";
  }
  run.status = kExitDiffered;
  return run;
}

std::string not_new(const std::string& target, const Error& error) {
  return target + (error.code() == kFileAlreadyExists
                       ? " exists already, and a repair never writes over a file.\n"
                       : std::string(" cannot be written: ") + error_message(error.code()) + ".\n");
}

// True when a mail program could have turned the name `given` into the recorded `name`: by
// changing its character set, or with the blanks at its end.
bool name_fits(const std::string& given, const std::string& name) {
  return given == name || (is_not_utf8(name) && latin1_as_utf8(name) == given) ||
         given.substr(0, given.find_last_not_of(' ') + 1) == name;
}

CheckerRun repair(const std::string& deck_path, const std::string& new_path,
                  const std::optional<std::string>& given_name) {
  CheckerRun run;
  run.status = kExitCannotCheck;
  const std::string target = quoted_in_report(new_path);
  // Nothing of NEW's name may exist, not even a link; the move that puts the written file in
  // place checks that again, and NEW is then there whole or not at all.
  if (platform::find_link_status(new_path)) {
    run.output = not_new(target, Error(kFileAlreadyExists));
    return run;
  }
  DeckReport report = checked(deck_path);
  run.output = report_text(report);
  if (report.verdict == Verdict::kCannotCheck) {
    run.output += cannot_check(report) + ", so " + target + " was not written.\n";
    return run;
  }
  if (!repairable(report)) {
    run.output += target + " is not written: " +
                  (!report.name ? std::string("the deck has no File Name line to repair")
                                : "a repair does not undo " + report.unrepairable_lines) +
                  ".\n";
    run.status = kExitDiffered;
    return run;
  }
  // The name's bytes stay as they are, unless the player gives the name they stand for.
  std::string name = given_name.value_or(*report.name);
  if (!name_fits(name, *report.name)) {
    run.output += target + " is not written: no mail program makes the name " +
                  quoted_in_report(*report.name) + " of " + quoted_in_report(name) + ".\n";
    run.status = kExitDiffered;
    return run;
  }
  if (name.empty()) {
    run.output += target + " is not written: the File Name line names no file; --name NAME" +
                  " gives the agreed name.\n";
    run.status = kExitDiffered;
    return run;
  }
  try {
    const std::string bytes = clean_deck_bytes(report, name);
    make_new_file(new_path, ".tkdkcheck-", [&](const std::string& path, bool /*in_place*/) {
      platform::File file = platform::open_file(path, platform::OpenFor::kOverwriting);
      platform::write_all(file, bytes);
      file.close();
    });
  } catch (const Error& error) {
    run.output += not_new(target, error);
    return run;
  }
  run.output += target + " is written: " + deck_of(report) + " less the cards played.\n";
  run.status = kExitPassed;
  return run;
}

}  // namespace

std::string shown_report(std::string_view text, ScreenKind kind) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    out += shown_text(line, kind);
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

CheckerRun run_checker(const std::vector<std::string>& arguments) {
  Command command;
  bool options = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && argument == "--repair") {
      command.repair = true;
    } else if (options && argument == "--name") {
      if (i + 1 == arguments.size()) return usage_error("--name takes the name to write");
      command.name = arguments[++i];
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      return usage_error("unknown option " + quoted_in_report(argument));
    } else {
      command.files.push_back(argument);
    }
  }
  std::size_t count = command.files.size();
  if (command.name && !command.repair) return usage_error("--name goes with --repair");
  if (command.repair) {
    if (count != 2) return usage_error("--repair takes a deck file and the name of a new file");
    return repair(command.files[0], command.files[1], command.name);
  }
  if (count == 1) return check_one(command.files[0]);
  if (count == 2) return compare(command.files[0], command.files[1]);
  return usage_error(count == 0 ? "no deck file named" : "at most two deck files are compared");
}

}  // namespace tk::checker
