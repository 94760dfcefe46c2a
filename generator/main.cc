// tkdkgen: shuffles the deck from a number and writes the deck file; see generator/generator.h.

#include <optional>

#include "common/arguments.h"
#include "common/program.h"
#include "generator/generator.h"

namespace {

// What --help tells of the program.
constexpr tk::ProgramHelp kHelp = {
    "tkdkgen",
    "Usage: tkdkgen [--help | --version]\n",
    "Shuffles the 162-card Talvek deck from a number that the two players agree on,\n"
    "and writes the deck file that both of them hold.\n",
    tk::OtherArguments::kWarnedOf,
};

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments(kHelp, argc, argv)) return *status;
  return tk::run_program(tk::generator::run);
}
