// Starting another program and waiting for it on a POSIX system: posix_spawn and waitpid.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"
#include "common/platform/child_process.h"
#include "common/platform/signals_posix.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace tk::platform {

namespace {

// Frees the spawn set-up on every way out of run_child.
struct SpawnSetup {
  // Destroying an object that was never initialized is undefined, so each flag is set only after
  // its init call has succeeded.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool have_actions = false;
  bool have_attributes = false;
  ~SpawnSetup() {
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
    if (have_attributes) posix_spawnattr_destroy(&attributes);
  }
};

// The posix_spawn family returns its error number instead of setting errno, so the code is passed
// in.
[[noreturn]] void throw_start_failure(int rc) {
  throw Error(rc == ENOMEM ? kOutOfMemory : kIllegalFunctionCall, rc);
}

void check_setup(int rc) {
  if (rc != 0) throw_start_failure(rc);
}

}  // namespace

ChildOutcome run_child(const std::string& program, const std::vector<std::string>& arguments) {
  SpawnSetup setup;
  check_setup(posix_spawn_file_actions_init(&setup.actions));
  setup.have_actions = true;
  // Answers come through standard input; the child must not eat them.
  check_setup(
      posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  // Our own files are close-on-exec; this keeps out anything a library left open.
  check_setup(posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1));

  check_setup(posix_spawnattr_init(&setup.attributes));
  setup.have_attributes = true;
  // Starting a program resets caught signals to their default but leaves ignored ones ignored, so
  // those have to be named here.
  sigset_t defaults;
  sigemptyset(&defaults);
  add_signals_ignored_at_start(defaults);
  // The child would otherwise inherit the calling thread's blocked signals.
  sigset_t no_mask;
  sigemptyset(&no_mask);
  check_setup(posix_spawnattr_setsigdefault(&setup.attributes, &defaults));
  check_setup(posix_spawnattr_setsigmask(&setup.attributes, &no_mask));
  // Without these flags the two sets stored above have no effect.
  check_setup(
      posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));

  std::vector<std::string> texts = arguments;
  std::vector<char*> argv;
  // argv points into texts, which must stay unchanged until the spawn call returns.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int rc =
      posix_spawn(&child, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (rc != 0) throw_start_failure(rc);

  int status = 0;
  // A signal handled during the wait makes waitpid fail with EINTR while the child still runs, so
  // the wait starts again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw Error(kDeviceIoError, errno);
  }
  // Without WUNTRACED the wait reports only a child that has ended, so one not killed by a signal
  // has exited.
  if (WIFSIGNALED(status)) return ChildOutcome{true, WTERMSIG(status)};
  return ChildOutcome{false, WEXITSTATUS(status)};
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string own_program_path() {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no null and cuts a long path without an error; a result that fills the buffer
  // may be cut, so it counts as unknown.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
}

const char* const* environment_entries() {
  return environ;
}

std::optional<std::string> environment_value(const char* const* environment,
                                             std::string_view name) {
  for (const char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // The "=" check keeps TERM from matching TERMINAL=x. NAME= yields an empty string, not
    // nothing.
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return std::string(text.substr(name.size() + 1));
    }
  }
  return std::nullopt;
}

std::string quoted_for_interpreter(const std::string& name) {
  if (name.find('"') != std::string::npos) throw name_character_not_copyable('"');
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

std::string program_file_name(std::string_view name) {
  return std::string(name);
}

}  // namespace tk::platform
