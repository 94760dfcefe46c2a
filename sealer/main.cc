// tkdkseal: the joint seed by mail; see sealer/sealer.h.

#include <string>
#include <vector>

#include "common/console/console_io.h"
#include "common/console/shown_text.h"
#include "common/console/system_console.h"
#include "common/error.h"
#include "common/platform/files.h"
#include "sealer/sealer.h"

namespace {

using tk::platform::StandardStream;

// Writes `text` as the stream's screen shows it, line by line, so that a terminal sees no
// control character of a name; false when it could not be written whole.
bool write_shown(StandardStream stream, const std::string& text) {
  if (text.empty()) return true;
  tk::platform::File file = tk::platform::standard_stream(stream);
  tk::ScreenKind kind = tk::screen_kind_of(file);
  std::string shown;
  std::string_view rest = text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    shown += tk::shown_text(rest.substr(0, end), kind);
    if (end == std::string_view::npos) break;
    shown += '\n';
    rest.remove_prefix(end + 1);
  }
  try {
    tk::platform::write_all(file, shown);
    return true;
  } catch (const tk::Error&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  tk::prepare_process();
  auto read_input = [] {
    return tk::platform::read_to_end(tk::platform::standard_stream(StandardStream::kInput));
  };
  tk::sealer::SealerRun run;
  try {
    run = tk::sealer::run_sealer(std::vector<std::string>(argv + 1, argv + argc), read_input);
  } catch (const tk::Error& error) {
    run = {"", std::string("tkdkseal: ") + tk::error_message(error.code()) + ".\n",
           tk::sealer::kCannotDo};
  }
  write_shown(StandardStream::kError, run.error_output);
  // A report or a block that never reached its reader is no success.
  if (!write_shown(StandardStream::kOutput, run.output)) {
    write_shown(StandardStream::kError, "tkdkseal: cannot write to standard output\n");
    return tk::sealer::kCannotDo;
  }
  return run.status;
}
