// The programs' --help and --version texts, and the reading of the command line before a run.

#include "common/arguments.h"

#include <algorithm>

#include "common/error.h"
#include "common/platform/child_process.h"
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

std::string help_text(const ProgramHelp& program) {
  std::string help = std::string(program.usage) + "\n" + std::string(program.description);
  if (program.other_arguments == OtherArguments::kWarnedOf) {
    std::string sentence(kDialogueNote);
    sentence.front() = static_cast<char>(sentence.front() - 'a' + 'A');
    help += "\n" + sentence + ".\n";
  }
  help += "\n" + std::string(kOptions) + "\nSee " + std::string(program.name) + "(6).\n";
  return help;
}

ArgumentOutcome read_arguments(const ProgramHelp& program,
                               const std::vector<std::string>& arguments) {
  ArgumentOutcome outcome;
  // A command text is never an option.
  std::size_t looked_at = program.other_arguments == OtherArguments::kCommandText
                              ? std::min<std::size_t>(arguments.size(), 1)
                              : arguments.size();
  for (std::size_t i = 0; i < looked_at; ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      outcome.output = help_text(program);
      outcome.exit_status = 0;
      return outcome;
    }
    if (argument == "--version") {
      outcome.output = version_text(program.name);
      outcome.exit_status = 0;
      return outcome;
    }
  }
  if (program.other_arguments == OtherArguments::kWarnedOf && !arguments.empty()) {
    outcome.error_output = std::string(program.name) + ": " + std::string(kDialogueNote) + " (" +
                           std::string(program.name) + " --help tells more)\n";
  }
  return outcome;
}

namespace {

// The command line of a run that has arguments: kept apart from the programs' own code, since
// a usual run has none.
[[gnu::cold, gnu::noinline]] std::optional<int> take_given_arguments(const ProgramHelp& program,
                                                                     int argc, char** argv) {
  ArgumentOutcome outcome = read_arguments(program, platform::command_line_arguments(argc, argv));
  if (!write_out(platform::StandardStream::kOutput, outcome.output)) {
    // A help that never reached its reader is no success.
    write_out(platform::StandardStream::kError,
              std::string(program.name) + ": cannot write to standard output\n");
    return 1;
  }
  write_out(platform::StandardStream::kError, outcome.error_output);
  return outcome.exit_status;
}

}  // namespace

std::optional<int> take_arguments(const ProgramHelp& program, int argc, char** argv) {
  // The usual run has no arguments and should not pay for reading them.
  if (argc <= 1) return std::nullopt;
  return take_given_arguments(program, argc, argv);
}

}  // namespace tk
