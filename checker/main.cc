// tkdkcheck: checks deck files, compares two of them and repairs one; see checker/checker.h.

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "common/arguments.h"
#include "common/console/console_io.h"
#include "common/console/system_console.h"
#include "common/error.h"
#include "common/platform/child_process.h"
#include "common/platform/files.h"

namespace {

using tk::platform::StandardStream;

// Writes `text` as the stream's screen shows it; false when it could not be written whole.
bool write_shown(StandardStream stream, const std::string& text) {
  if (text.empty()) return true;
  tk::platform::File file = tk::platform::standard_stream(stream);
  try {
    tk::platform::write_all(file, tk::checker::shown_report(text, tk::message_kind_of(file)));
    return true;
  } catch (const tk::Error&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments(tk::checker::kHelp, argc, argv))
    return *status;
  tk::prepare_process();
  tk::checker::CheckerRun run;
  try {
    run = tk::checker::run_checker(tk::platform::command_line_arguments(argc, argv));
  } catch (const std::bad_alloc&) {
    // As every numbered error: its number and message, then its words.
    run.error_output = "tkdkcheck: " + std::string(tk::kOutOfMemory.message) + " (error " +
                       std::to_string(tk::kOutOfMemory.code) + ")\n" + tk::kOutOfMemory.words +
                       "\n";
    run.status = tk::checker::kExitCannotCheck;
  }
  write_shown(StandardStream::kError, run.error_output);
  // A report that never reached its reader proves nothing: standard output closed at the start
  // goes to the null device.
  if (tk::platform::started_without(StandardStream::kOutput) ||
      !write_shown(StandardStream::kOutput, run.output)) {
    write_shown(StandardStream::kError, "tkdkcheck: cannot write to standard output\n");
    return tk::checker::kExitCannotCheck;
  }
  return run.status;
}
