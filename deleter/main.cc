// tkdkdel: removes played cards from a deck file; see deleter/deleter.h.

#include <optional>

#include "common/arguments.h"
#include "common/program.h"
#include "deleter/deleter.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments("tkdkdel", argc, argv)) return *status;
  return tk::run_program(tk::deleter::run);
}
