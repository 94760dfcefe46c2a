// tkdkview: looks cards up in a deck file; see viewer/viewer.h.

#include <optional>

#include "common/arguments.h"
#include "common/program.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments("tkdkview", argc, argv)) return *status;
  return tk::run_program(tk::viewer::run);
}
