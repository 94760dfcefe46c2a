// Times two commands in turn, a pair at a time, so that both see the same load of a shared
// machine: each run is started directly (no shell between), its standard input read from a
// file and its output thrown away. Prints both medians in milliseconds and the median of the
// pairs' ratios.
//
//   pair_timer PAIRS [--remove FILE] [--prepare SHELL_COMMAND] [--in FILE] A... -- [--in FILE] B...
//
// Before every run of either side, untimed: the file to remove is removed (a run that creates
// it then finds it gone, as the first did), and the prepare command runs through /bin/sh. The first
// three pairs warm the caches and are not counted. Pin it with taskset to one core: the runs
// inherit the pinning.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kWarmupPairs = 3;

struct Command {
  std::string input = "/dev/null";
  std::vector<char*> argv;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: pair_timer PAIRS [--remove FILE] [--prepare CMD] [--in FILE] A... -- "
               "[--in FILE] B...\n");
  std::exit(2);
}

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the command once and returns its wall time in milliseconds; its exit status does not
// matter, but a command that cannot be started stops the measurement.
double time_run(const Command& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, command.input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  double start = now_ms();
  int error = posix_spawn(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
  if (error != 0) {
    std::fprintf(stderr, "pair_timer: cannot start %s: %s\n", command.argv[0],
                 std::strerror(error));
    std::exit(1);
  }
  int status;
  while (waitpid(pid, &status, 0) < 0) {
  }
  double elapsed = now_ms() - start;
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

struct Preparation {
  const char* remove = nullptr;
  const char* command = nullptr;
};

// Prepares as asked, then times one run of the command.
double prepared_run(const Preparation& prepare, const Command& command) {
  if (prepare.remove != nullptr) unlink(prepare.remove);
  if (prepare.command != nullptr && std::system(prepare.command) != 0) {
    std::fprintf(stderr, "pair_timer: the prepare command failed\n");
    std::exit(1);
  }
  return time_run(command);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Reads [--in FILE] ARGS... up to "--" or the end into `command`.
int parse_command(int at, int argc, char** argv, Command& command) {
  if (at + 1 < argc && std::strcmp(argv[at], "--in") == 0) {
    command.input = argv[at + 1];
    at += 2;
  }
  while (at < argc && std::strcmp(argv[at], "--") != 0) command.argv.push_back(argv[at++]);
  if (command.argv.empty()) usage();
  command.argv.push_back(nullptr);
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) usage();
  int pairs = std::atoi(argv[1]);
  if (pairs < 1) usage();
  int at = 2;
  Preparation prepare;
  if (at + 1 < argc && std::strcmp(argv[at], "--remove") == 0) {
    prepare.remove = argv[at + 1];
    at += 2;
  }
  if (at + 1 < argc && std::strcmp(argv[at], "--prepare") == 0) {
    prepare.command = argv[at + 1];
    at += 2;
  }
  Command a, b;
  at = parse_command(at, argc, argv, a);
  if (at >= argc) usage();
  parse_command(at + 1, argc, argv, b);

  std::vector<double> times_a, times_b, ratios;
  for (int pair = 0; pair < kWarmupPairs + pairs; ++pair) {
    // Every other pair starts with the other side, so that neither always runs in the wake of
    // the other.
    double time_a, time_b;
    if (pair % 2 == 0) {
      time_a = prepared_run(prepare, a);
      time_b = prepared_run(prepare, b);
    } else {
      time_b = prepared_run(prepare, b);
      time_a = prepared_run(prepare, a);
    }
    if (pair < kWarmupPairs) continue;
    times_a.push_back(time_a);
    times_b.push_back(time_b);
    ratios.push_back(time_a / time_b);
  }
  std::printf("%.3f %.3f %.3f\n", median(times_a), median(times_b), median(ratios));
  return 0;
}
