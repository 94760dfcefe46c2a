#include <optional>

#include "common/arguments.h"
#include "common/console.h"
#include "common/console_io.h"
#include "common/error.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  tk::prepare_process();
  if (std::optional<int> status = tk::take_arguments("tkdkview", argc, argv)) return *status;
  auto io = tk::make_system_console_io();
  tk::Console console(*io);
  try {
    tk::viewer::run(console);
  } catch (const tk::Stop& stop) {
    console.files.close_all_quietly();
    console.flush();
    return stop.status;
  }
}
