// tkcmd, the suite's command interpreter: runs one copy command given as "/C" and its text.

#include <optional>
#include <string>
#include <vector>

#include "common/arguments.h"
#include "common/console/console_io.h"
#include "common/console/shown_text.h"
#include "common/error.h"
#include "common/platform/child_process.h"
#include "common/platform/files.h"
#include "common/platform/signals.h"
#include "tkcmd/atomic_copy.h"
#include "tkcmd/copy_command.h"

namespace {

using tk::platform::StandardStream;

// What --help tells of the program.
constexpr tk::ProgramHelp kHelp = {
    "tkcmd",
    "Usage: tkcmd /C \"copy SOURCE DESTINATION\"\n"
    "   or: tkcmd --help | --version\n",
    "The Talvek PBEM suite's command interpreter, which tkdkdel runs to copy files.\n"
    "Its one command replaces DESTINATION by a whole new copy of SOURCE.\n",
    tk::OtherArguments::kCommandText,
};

// Writes one line, the names in it shown as the stream shows messages, so that a name holding
// control or format characters does nothing to the terminal the deleter runs on; a closed or
// broken output changes nothing about the copy's outcome.
void write_line(StandardStream stream, const std::string& line) {
  tk::platform::File file = tk::platform::standard_stream(stream);
  try {
    tk::platform::write_all(file, tk::shown_text(line, tk::message_kind_of(file)) + "\n");
  } catch (const tk::Error&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments(kHelp, argc, argv)) return *status;
  tk::platform::ignore_file_size_and_pipe_signals();
  // As in the deleter: whatever the parent did with SIGCHLD is not passed on.
  tk::platform::wait_for_children_as_usual();
  tk::tkcmd::ParsedCommand parsed =
      tk::tkcmd::parse_arguments(tk::platform::program_arguments(argc, argv));
  if (!parsed.command) {
    write_line(StandardStream::kError, parsed.problem);
    return tk::tkcmd::kRefusedStatus;
  }
  tk::tkcmd::CopyResult result =
      tk::tkcmd::copy_file(parsed.command->source, parsed.command->destination);
  if (result.code != 0) {
    write_line(StandardStream::kError, result.problem);
    return result.code;
  }
  write_line(StandardStream::kOutput, "1 file copied.");
  return 0;
}
