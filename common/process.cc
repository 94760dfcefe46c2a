#include "common/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error.h"

extern char** environ;

namespace tk {

namespace {

constexpr std::string_view kComspecEntry = "COMSPEC=";

bool is_executable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

// Frees the spawn set-up on every way out of run_interpreter.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool have_actions = false;
  bool have_attributes = false;
  ~SpawnSetup() {
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
    if (have_attributes) posix_spawnattr_destroy(&attributes);
  }
};

[[noreturn]] void throw_start_failure(int rc) {
  throw Error(rc == ENOMEM ? kOutOfMemory : kIllegalFunctionCall, rc);
}

void check_setup(int rc) {
  if (rc != 0) throw_start_failure(rc);
}

}  // namespace

std::string find_command_interpreter(const char* const* environment,
                                     const std::string& own_program) {
  for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // The value is taken as it stands: no search along PATH, and an empty one fails to start.
    if (text.substr(0, kComspecEntry.size()) == kComspecEntry) {
      return std::string(text.substr(kComspecEntry.size()));
    }
  }
  if (own_program.empty()) return {};
  std::string folder = own_program.substr(0, own_program.find_last_of('/') + 1);
  if (folder.empty()) folder = "./";
  std::string beside = folder + "tkcmd";
  if (is_executable(beside)) return beside;
  std::string installed = folder + "../libexec/talvek/tkcmd";
  if (is_executable(installed)) return installed;
  // Neither is there: the start then fails and tells so.
  return beside;
}

std::string own_program_path() {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

CommandOutcome run_interpreter(const std::string& program, std::string_view command_text) {
  if (command_text.size() > kMaxCommandText) throw Error(kIllegalFunctionCall);
  // The system would see the text or the name cut short at a NUL byte.
  if (command_text.find('\0') != std::string_view::npos ||
      program.find('\0') != std::string::npos || program.empty()) {
    throw Error(kIllegalFunctionCall);
  }

  SpawnSetup setup;
  check_setup(posix_spawn_file_actions_init(&setup.actions));
  setup.have_actions = true;
  // Answers come through standard input; the interpreter must not eat them.
  check_setup(
      posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  // Our own files are close-on-exec; this keeps out anything a library left open.
  check_setup(posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1));

  check_setup(posix_spawnattr_init(&setup.attributes));
  setup.have_attributes = true;
  // The deleter ignores these two for itself; the interpreter starts as any program would.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  check_setup(posix_spawnattr_setsigdefault(&setup.attributes, &defaults));
  check_setup(posix_spawnattr_setsigmask(&setup.attributes, &no_mask));
  check_setup(
      posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));

  std::string name = program;
  std::string option = "/C";
  std::string text(command_text);
  char* arguments[] = {name.data(), option.data(), text.data(), nullptr};
  pid_t child = 0;
  int rc =
      posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, arguments, environ);
  if (rc != 0) throw_start_failure(rc);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw Error(kDeviceIoError, errno);
  }
  if (WIFSIGNALED(status)) return CommandOutcome{true, WTERMSIG(status)};
  return CommandOutcome{false, WEXITSTATUS(status)};
}

CommandOutcome run_command(Console& console, std::string_view command_text) {
  // What the program has written must be on the screen before the interpreter writes there.
  console.flush();
  CommandOutcome outcome =
      run_interpreter(find_command_interpreter(environ, own_program_path()), command_text);
  console.set_screen_column(0);
  return outcome;
}

int command_failure_code(const CommandOutcome& outcome) {
  if (outcome.killed) return kDeviceIoError;
  if (std::strcmp(error_message(outcome.status), error_message(-1)) == 0) return kDeviceIoError;
  return outcome.status;
}

}  // namespace tk
