// tkdkdel: removes played cards from a deck file; see deleter/deleter.h.

#include <optional>

#include "common/arguments.h"
#include "common/program.h"
#include "deleter/deleter.h"

namespace {

// What --help tells of the program.
constexpr tk::ProgramHelp kHelp = {
    "tkdkdel",
    "Usage: tkdkdel [--help | --version]\n",
    "Removes played cards from a deck file, after a backup (zolddeck.bak) and with\n"
    "a log of what it removed (cardnum.del).\n",
    tk::OtherArguments::kWarnedOf,
};

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments(kHelp, argc, argv)) return *status;
  return tk::run_program(tk::deleter::run);
}
