// Finding and running the command interpreter, and what its failure means.

#include "common/process.h"

#include <algorithm>

#include "common/deck/deck_file.h"
#include "common/deck/deletion_log.h"
#include "common/error.h"
#include "common/platform/child_process.h"
#include "common/platform/files.h"

namespace tk {

std::string find_command_interpreter(const char* const* environment,
                                     const std::string& own_program) {
  // The value is taken as it stands: no search along PATH, and an empty one fails to start
  // (where the system counts an empty variable as set at all).
  if (std::optional<std::string> comspec = platform::environment_value(environment, "COMSPEC")) {
    return *comspec;
  }
  if (own_program.empty()) return {};
  const std::string folder = platform::folder_of(own_program) + "/";
  const std::string tkcmd = platform::program_file_name("tkcmd");
  std::string beside = folder + tkcmd;
  if (platform::is_executable(beside)) return beside;
  std::string installed = folder + "../libexec/talvek/" + tkcmd;
  if (platform::is_executable(installed)) return installed;
  // Neither is there: the start then fails and tells so.
  return beside;
}

std::string backup_command(const std::string& deck_file_name) {
  return "copy " + platform::quoted_for_interpreter(deck_file_name) + " " +
         std::string(kBackupFile);
}

std::string copy_back_command(const std::string& deck_file_name) {
  return "copy " + std::string(kTemporaryDeckFile) + " " +
         platform::quoted_for_interpreter(deck_file_name);
}

std::size_t longest_copyable_name(const std::string& deck_file_name) {
  // What the longer command adds around the name, quotes included, is the same for every name
  // quoted alike.
  std::size_t around =
      std::max(backup_command(deck_file_name).size(), copy_back_command(deck_file_name).size()) -
      deck_file_name.size();
  return around < kMaxCommandText ? kMaxCommandText - around : 0;
}

void check_copyable_name(const std::string& deck_file_name) {
  std::size_t limit = longest_copyable_name(deck_file_name);
  if (deck_file_name.size() > limit) throw name_too_long_to_copy(deck_file_name.size(), limit);
}

CommandOutcome run_interpreter(const std::string& program, std::string_view command_text) {
  if (command_text.size() > kMaxCommandText) throw Error(kIllegalFunctionCall);
  // The system would see the text or the name cut short at a NUL byte.
  if (command_text.find('\0') != std::string_view::npos ||
      program.find('\0') != std::string::npos || program.empty()) {
    throw Error(kIllegalFunctionCall);
  }
  return platform::run_child(program, {program, "/C", std::string(command_text)});
}

CommandOutcome run_command(Console& console, std::string_view command_text) {
  // What the program has written must be on the screen before the interpreter writes there.
  console.flush();
  CommandOutcome outcome = run_interpreter(
      find_command_interpreter(platform::environment_entries(), platform::own_program_path()),
      command_text);
  console.set_screen_column(0);
  return outcome;
}

int command_failure_code(const CommandOutcome& outcome) {
  if (outcome.killed) return kDeviceIoError;
  if (!is_in_error_table(outcome.status)) return kDeviceIoError;
  return outcome.status;
}

}  // namespace tk
