// The main and the screen helpers that the three programs share.

#include "common/program.h"

#include "common/console/system_console.h"

namespace tk {

int run_program(void (*run)(Console&)) {
  prepare_process();
  // Declared before the console that refers to it, so it is destroyed after it.
  auto io = make_system_console_io();
  Console console(*io);
  // Stays 0 when `run` returns normally; a Stop brings its own status, and both ways go on to the
  // closing and the flush.
  int status = 0;
  try {
    run(console);
  } catch (const Stop& stop) {
    status = stop.status;
  }
  console.files.close_all_quietly();
  console.flush();
  return status;
}

void write_lines(Console& console, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) console.write_line(line);
}

void stop_with_report(Console& console, const Error& error) {
  console.report_unrecoverable(error);
  console.stop_after_report();
}

}  // namespace tk
