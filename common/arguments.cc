// The programs' --help and --version texts, and the reading of the command line before a run.

#include "common/arguments.h"

#include <algorithm>
#include <array>

#include "common/error.h"
#include "common/platform/files.h"

namespace tk {

namespace {

#ifndef TK_SUITE_VERSION
#error "TK_SUITE_VERSION must name the suite's version (CMake sets it from the project)"
#endif

constexpr std::string_view kSuiteName = "Talvek PBEM suite";

// What a dialogue program says of arguments, in its help and in its warning.
constexpr std::string_view kDialogueNote =
    "the dialogue asks for everything, and no other argument is read";

constexpr std::string_view kOptions =
    "  -h, --help     show this help and end\n"
    "      --version  show the program's name and version and end\n";

struct ProgramText {
  std::string_view name;
  std::string_view usage;
  std::string_view description;
  // A dialogue program asks for everything and reads no argument beyond the two options.
  bool dialogue;
};

constexpr std::array<ProgramText, 5> kPrograms = {{
    {"tkdkgen", "Usage: tkdkgen [--help | --version]\n",
     "Shuffles the 162-card Talvek deck from a number that the two players agree on,\n"
     "and writes the deck file that both of them hold.\n",
     true},
    {"tkdkview", "Usage: tkdkview [--help | --version]\n",
     "Looks cards up in a deck file by position number (201..362) or card number\n"
     "(A1H..A162H), on the screen, into a file, or both.\n",
     true},
    {"tkdkdel", "Usage: tkdkdel [--help | --version]\n",
     "Removes played cards from a deck file, after a backup (zolddeck.bak) and with\n"
     "a log of what it removed (cardnum.del).\n",
     true},
    {"tkcmd",
     "Usage: tkcmd /C \"copy SOURCE DESTINATION\"\n"
     "   or: tkcmd --help | --version\n",
     "The Talvek PBEM suite's command interpreter, which tkdkdel runs to copy files.\n"
     "Its one command replaces DESTINATION by a whole new copy of SOURCE.\n",
     false},
    {"tkdkcheck",
     "Usage: tkdkcheck DECK\n"
     "   or: tkdkcheck DECK OTHER\n"
     "   or: tkdkcheck --repair [--name NAME] DECK NEW\n"
     "   or: tkdkcheck --help | --version\n",
     "Checks that the deck file DECK is exactly the deck that its Number and File\n"
     "Name lines give, less whole card lines, and lists the cards played so far.\n"
     "With OTHER, checks both files and compares them: two players' decks are in\n"
     "step when their numbers, their names and the cards played agree. With\n"
     "--repair, writes to NEW, which must not exist yet, the exact deck less the\n"
     "cards played, when a mail program is all that changed DECK; --name gives\n"
     "the name to write where a mail program changed the recorded one.\n"
     "\n"
     "Exit status: 0 when the deck passes (or NEW is written), 1 when it differs\n"
     "(or the repair is refused), 2 when it cannot be checked.\n",
     false},
}};

const ProgramText& program_text(std::string_view program) {
  for (const ProgramText& text : kPrograms) {
    if (text.name == program) return text;
  }
  // Only the suite's own programs ask; the first stands in for a name that is none of them.
  return kPrograms.front();
}

// False when the text could not be written whole.
bool write_out(platform::StandardStream stream, const std::string& text) {
  if (text.empty()) return true;
  try {
    platform::write_all(platform::standard_stream(stream), text);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::string_view suite_version() {
  return TK_SUITE_VERSION;
}

std::string version_text(std::string_view program) {
  return std::string(program) + " (" + std::string(kSuiteName) + ") " +
         std::string(suite_version()) + "\n";
}

std::string usage_text(std::string_view program) {
  return std::string(program_text(program).usage);
}

std::string help_text(std::string_view program) {
  const ProgramText& text = program_text(program);
  std::string help = std::string(text.usage) + "\n" + std::string(text.description);
  if (text.dialogue) {
    std::string sentence(kDialogueNote);
    sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
    help += "\n" + sentence + ".\n";
  }
  help += "\n" + std::string(kOptions) + "\nSee " + std::string(text.name) + "(6).\n";
  return help;
}

ArgumentOutcome read_arguments(std::string_view program,
                               const std::vector<std::string>& arguments) {
  const ProgramText& text = program_text(program);
  ArgumentOutcome outcome;
  // tkcmd's first argument is "/C"; what follows it is a command text, never an option.
  std::size_t looked_at =
      text.name == "tkcmd" ? std::min<std::size_t>(arguments.size(), 1) : arguments.size();
  for (std::size_t i = 0; i < looked_at; ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      outcome.output = help_text(program);
      outcome.exit_status = 0;
      return outcome;
    }
    if (argument == "--version") {
      outcome.output = version_text(program);
      outcome.exit_status = 0;
      return outcome;
    }
  }
  if (text.dialogue && !arguments.empty()) {
    outcome.error_output = std::string(program) + ": " + std::string(kDialogueNote) + " (" +
                           std::string(program) + " --help tells more)\n";
  }
  return outcome;
}

namespace {

// The command line of a run that has arguments: kept apart from the programs' own code, since
// a usual run has none.
[[gnu::cold, gnu::noinline]] std::optional<int> take_given_arguments(std::string_view program,
                                                                     int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  ArgumentOutcome outcome = read_arguments(program, arguments);
  if (!write_out(platform::StandardStream::kOutput, outcome.output)) {
    // A help that never reached its reader is no success.
    write_out(platform::StandardStream::kError,
              std::string(program) + ": cannot write to standard output\n");
    return 1;
  }
  write_out(platform::StandardStream::kError, outcome.error_output);
  return outcome.exit_status;
}

}  // namespace

std::optional<int> take_arguments(std::string_view program, int argc, char** argv) {
  // The usual run has no arguments and should not pay for reading them.
  if (argc <= 1) return std::nullopt;
  return take_given_arguments(program, argc, argv);
}

}  // namespace tk
