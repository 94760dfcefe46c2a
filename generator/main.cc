// tkdkgen: shuffles the deck from a number and writes the deck file; see generator/generator.h.

#include <optional>

#include "common/arguments.h"
#include "common/program.h"
#include "generator/generator.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments("tkdkgen", argc, argv)) return *status;
  return tk::run_program(tk::generator::run);
}
