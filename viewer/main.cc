// tkdkview: looks cards up in a deck file; see viewer/viewer.h.

#include <optional>

#include "common/arguments.h"
#include "common/program.h"
#include "viewer/viewer.h"

namespace {

// What --help tells of the program.
constexpr tk::ProgramHelp kHelp = {
    "tkdkview",
    "Usage: tkdkview [--help | --version]\n",
    "Looks cards up in a deck file by position number (201..362) or card number\n"
    "(A1H..A162H), on the screen, into a file, or both.\n",
    tk::OtherArguments::kWarnedOf,
};

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments(kHelp, argc, argv)) return *status;
  return tk::run_program(tk::viewer::run);
}
