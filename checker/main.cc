#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "common/arguments.h"
#include "common/console_io.h"

int main(int argc, char** argv) {
  tk::prepare_process();
  if (std::optional<int> status = tk::take_arguments("tkdkcheck", argc, argv)) return *status;
  tk::checker::CheckerRun run =
      tk::checker::run_checker(std::vector<std::string>(argv + 1, argv + argc));
  std::fwrite(run.error_output.data(), 1, run.error_output.size(), stderr);
  bool written = std::fwrite(run.output.data(), 1, run.output.size(), stdout) == run.output.size();
  // A report that never reached its reader proves nothing.
  if (std::fflush(stdout) != 0 || !written) {
    std::fputs("tkdkcheck: cannot write to standard output\n", stderr);
    return tk::checker::kCannotCheck;
  }
  return run.status;
}
