#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/arguments.h"
#include "tkcmd/atomic_copy.h"
#include "tkcmd/copy_command.h"

namespace {

// Writes one line; a closed or broken output changes nothing about the copy's outcome.
void write_line(int fd, std::string line) {
  line += '\n';
  for (std::size_t put = 0; put < line.size();) {
    ssize_t n = ::write(fd, line.data() + put, line.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    put += n;
  }
}

// Interrupts are held back for the whole run: the copy is short, and finishing it is what
// keeps the destination whole and leaves no temporary file behind. A held-back interrupt
// is dropped when the program ends.
void hold_back_interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&set, number);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = tk::take_arguments("tkcmd", argc, argv)) return *status;
  // A file size limit then shows as a failed write (disk full), not as a killing signal.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  hold_back_interrupts();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  tk::tkcmd::ParsedCommand parsed = tk::tkcmd::parse_arguments(arguments);
  if (!parsed.command) {
    write_line(STDERR_FILENO, parsed.problem);
    return tk::tkcmd::kRefusedStatus;
  }
  tk::tkcmd::CopyResult result =
      tk::tkcmd::copy_file(parsed.command->source, parsed.command->destination);
  if (result.code != 0) {
    write_line(STDERR_FILENO, result.problem);
    return result.code;
  }
  write_line(STDOUT_FILENO, "1 file copied.");
  return 0;
}
