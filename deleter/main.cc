#include "common/console.h"
#include "common/console_io.h"
#include "common/error.h"
#include "deleter/deleter.h"

int main() {
  tk::prepare_process();
  auto io = tk::make_system_console_io();
  tk::Console console(*io);
  try {
    tk::deleter::run(console);
  } catch (const tk::Stop& stop) {
    console.files.close_all_quietly();
    console.flush();
    return stop.status;
  }
}
