// The test helpers of run_program.h on POSIX: temporary folders, and a real program started with
// pipes as its standard streams, its output drained while it is fed, and root's rights dropped
// where a test asks.

#include "tests/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace tk::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tktest.XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    return;
  }
  path_ = made;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests make files read-only on purpose; give the rights back so that removal works.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) ADD_FAILURE() << "cannot write " << file(name);
}

std::string TempFolder::read(const std::string& name) const {
  return read_file(file(name));
}

void TempFolder::share_with_unprivileged() const {
  if (geteuid() != 0 || path_.empty()) return;
  auto hand_over = [](const std::string& path) {
    // lchown: a link is handed over itself, never the file it points to.
    if (lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
      ADD_FAILURE() << "lchown " << path << ": " << std::strerror(errno);
  };
  hand_over(path_);
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    hand_over(it->path().string());
  if (error) ADD_FAILURE() << "cannot list " << path_ << ": " << error.message();
}

bool TempFolder::exists(const std::string& name) const {
  struct stat st;
  return lstat(file(name).c_str(), &st) == 0;
}

bool makes_symbolic_links() {
  TempFolder folder;
  std::error_code error;
  std::filesystem::create_symlink("target", std::filesystem::path(folder.file("link")), error);
  return !error;
}

InFolder::InFolder(const std::string& folder) {
  std::error_code error;
  saved_ = std::filesystem::current_path(error).string();
  std::filesystem::current_path(folder, error);
  if (error) ADD_FAILURE() << "cannot work in " << folder << ": " << error.message();
}

InFolder::~InFolder() {
  std::error_code error;
  std::filesystem::current_path(saved_, error);
  if (error) ADD_FAILURE() << "cannot go back to " << saved_ << ": " << error.message();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::optional<gid_t> another_group() {
  if (geteuid() == 0) return static_cast<gid_t>(kUnprivilegedId);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  int count = getgroups(static_cast<int>(groups.size()), groups.data());
  for (int i = 0; i < count; ++i) {
    if (groups[i] != getegid()) return groups[i];
  }
  return std::nullopt;
}

HeldFifo::HeldFifo(const std::string& path) {
  EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0) << std::strerror(errno);
  // Opened for reading too, the open does not wait for a reader.
  writer_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer_, 0) << std::strerror(errno);
  EXPECT_EQ(::write(writer_, "CoTkDeCk\r\n", 10), 10);
}

HeldFifo::~HeldFifo() {
  if (writer_ >= 0) ::close(writer_);
}

std::string program_path(const std::string& name) {
  return std::string(TK_BIN_DIR) + "/" + name;
}

namespace {

// What a child that could not start reports through its start pipe.
struct StartFailure {
  int step;  // an index into kStartSteps
  int error;
};
const char* const kStartSteps[] = {"dup2", "chdir", "dropping root's rights", "execve"};

std::vector<std::string> build_environment(const RunOptions& options) {
  std::vector<std::string> entries;
  auto removed = [&](const std::string& entry) {
    std::string key = entry.substr(0, entry.find('='));
    for (const auto& name : options.unset)
      if (name == key) return true;
    for (const auto& set : options.environment)
      if (set.substr(0, set.find('=')) == key) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (!removed(entry)) entries.push_back(entry);
  }
  for (const auto& set : options.environment) entries.push_back(set);
  if (!options.fault.empty()) {
    // The fault library comes first; a sanitizer's runtime then does not insist on that place.
    const char* asan = std::getenv("ASAN_OPTIONS");
    entries.push_back(std::string("LD_PRELOAD=") + TK_FAULT_SHIM);
    entries.push_back("TK_FAULT=" + options.fault);
    if (!options.fault_tally.empty()) entries.push_back("TK_FAULT_TALLY=" + options.fault_tally);
    entries.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                      ":verify_asan_link_order=0");
  }
  return entries;
}

}  // namespace

namespace {

// A started program: its id and our ends of its three standard pipes.
struct Started {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
};

// Starts program `name` in `folder` with its standard input, output and error on pipes; false,
// after failing the test, when it cannot be started.
bool start_program(const std::string& name, const std::string& folder, const RunOptions& options,
                   Started& started) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return false;
  }
  // A pipe that stays open only until the exec: a child that cannot start writes the failed
  // step and its errno there, and a successful exec closes it unread.
  int start_pipe[2];
  if (pipe2(start_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    return false;
  }

  // Everything the child needs is made before the fork: between fork and exec it may only make
  // async-signal-safe calls.
  std::vector<std::string> env = build_environment(options);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string path = program_path(name);
  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argv{path.data()};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const bool drop_root = options.unprivileged && geteuid() == 0;

  pid_t pid = fork();
  if (pid == 0) {
    auto fail = [&](int step) {
      StartFailure failure{step, errno};
      ssize_t ignored = ::write(start_pipe[1], &failure, sizeof failure);
      (void)ignored;
      _exit(127);
    };
    const int from[3] = {in_pipe[0], out_pipe[1], err_pipe[1]};
    for (int target = 0; target < 3; ++target) {
      // dup2 onto the same number would leave the close-on-exec flag set.
      if (from[target] == target ? fcntl(target, F_SETFD, 0) != 0 : dup2(from[target], target) < 0)
        fail(0);
    }
    if (options.ignore_child_signal) {
      struct sigaction ignore = {};
      ignore.sa_handler = SIG_IGN;
      sigaction(SIGCHLD, &ignore, nullptr);
    }
    // Groups first, then the group, then the user: after setuid nothing else may be changed.
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
                      setuid(kUnprivilegedId) != 0))
      fail(2);
    // After the drop, so that a folder the user may not enter fails here, plainly.
    if (chdir(folder.c_str()) != 0) fail(1);
    execve(path.c_str(), argv.data(), envp.data());
    fail(3);
  }
  const int fork_error = errno;
  close(start_pipe[1]);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  std::string start_error;
  if (pid < 0) {
    start_error = std::string("fork: ") + std::strerror(fork_error);
  } else {
    StartFailure failure;
    ssize_t got;
    while ((got = read(start_pipe[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof failure)) {
      start_error = std::string(kStartSteps[failure.step]) + ": " + std::strerror(failure.error);
      int ignored;
      while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
    }
  }
  close(start_pipe[0]);
  if (!start_error.empty()) {
    ADD_FAILURE() << "cannot start " << path << " in " << folder << ": " << start_error;
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return false;
  }
  signal(SIGPIPE, SIG_IGN);
  started = Started{pid, in_pipe[1], out_pipe[0], err_pipe[0]};
  return true;
}

void close_input(Started& program) {
  if (program.in >= 0) close(program.in);
  program.in = -1;
}

// Feeds `input` from `written` on and drains both outputs together, so that no pipe fills up
// and blocks. Stops when both outputs have ended, or, with `until`, as soon as all the input is
// given and the output, grown past `mark` bytes, ends with `until`; that is true when it
// stopped so, false after `timeout_ms` of silence without it (-1: no limit). With
// `close_at_end` the input is closed once given.
bool exchange(Started& program, const std::string& input, std::size_t& written, bool close_at_end,
              RunResult& result, const std::string* until = nullptr, std::size_t mark = 0,
              int timeout_ms = -1) {
  if (close_at_end && written == input.size()) close_input(program);
  while (program.out >= 0 || program.err >= 0) {
    if (until != nullptr && written == input.size() && result.output.size() > mark &&
        result.output.ends_with(*until)) {
      return true;
    }
    pollfd fds[3];
    int n = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (program.out >= 0) fds[out_index = n++] = {program.out, POLLIN, 0};
    if (program.err >= 0) fds[err_index = n++] = {program.err, POLLIN, 0};
    if (program.in >= 0 && written < input.size()) fds[in_index = n++] = {program.in, POLLOUT, 0};
    int ready = poll(fds, n, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    if (out_index >= 0 && fds[out_index].revents) {
      ssize_t got = read(program.out, buffer, sizeof buffer);
      if (got > 0) {
        result.output.append(buffer, got);
      } else {
        close(program.out);
        program.out = -1;
      }
    }
    if (err_index >= 0 && fds[err_index].revents) {
      ssize_t got = read(program.err, buffer, sizeof buffer);
      if (got > 0) {
        result.error_output.append(buffer, got);
      } else {
        close(program.err);
        program.err = -1;
      }
    }
    if (in_index >= 0 && fds[in_index].revents) {
      ssize_t put = ::write(program.in, input.data() + written, input.size() - written);
      if (put > 0) written += put;
      if (put <= 0) written = input.size();  // the program no longer reads
      if (close_at_end && written == input.size()) close_input(program);
    }
  }
  return until == nullptr;
}

// Closes what is left open and waits for the program's end; its status goes into `result`.
void wait_for_end(Started& program, RunResult& result) {
  close_input(program);
  std::size_t none = 0;
  exchange(program, "", none, true, result);
  int wstatus = 0;
  while (waitpid(program.pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  program.pid = -1;
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus))
    result.status = 128 + WTERMSIG(wstatus);
}

}  // namespace

RunResult run_program(const std::string& name, const std::string& folder, const std::string& input,
                      const RunOptions& options) {
  RunResult result;
  Started program;
  if (!start_program(name, folder, options, program)) return result;
  std::size_t written = 0;
  exchange(program, input, written, true, result);
  wait_for_end(program, result);
  return result;
}

long count_calls(const std::string& event, const std::string& file, const std::string& name,
                 const std::string& folder, const std::string& input, RunOptions options) {
  // The tally goes outside the folder, whose files the test looks at.
  char tally[] = "/tmp/tk-tally-XXXXXX";
  int fd = mkstemp(tally);
  if (fd < 0) {
    ADD_FAILURE() << "mkstemp: " << std::strerror(errno);
    return -1;
  }
  // A program that runs without root's rights writes it too.
  fchmod(fd, 0666);
  close(fd);
  options.fault = event + " " + file + " 1 count";
  options.fault_tally = tally;
  RunResult run = run_program(name, folder, input, options);
  long count = -1;
  std::ifstream in(tally);
  if (run.status >= 0 && run.status < 128) in >> count;
  unlink(tally);
  return count;
}

struct RunningProgram::Process {
  Started program;
  RunResult result;
  std::string input;
  std::size_t written = 0;
  // The output's length when the latest answer was given: the next prompt comes after it.
  std::size_t mark = 0;
};

RunningProgram::RunningProgram(const std::string& name, const std::string& folder,
                               const RunOptions& options)
    : process_(std::make_unique<Process>()) {
  if (!start_program(name, folder, options, process_->program)) process_.reset();
}

RunningProgram::~RunningProgram() {
  if (process_ && process_->program.pid > 0) {
    kill(process_->program.pid, SIGKILL);
    wait_for_end(process_->program, process_->result);
  }
}

bool RunningProgram::answer_at(const std::string& prompt, const std::string& text) {
  if (!process_) return false;
  // A program that waits for input somewhere else stops writing; a few seconds tell that.
  constexpr int kPatienceMs = 10000;
  bool there = exchange(process_->program, process_->input, process_->written, false,
                        process_->result, &prompt, process_->mark, kPatienceMs);
  if (!there) {
    ADD_FAILURE() << "the program did not stop at " << ::testing::PrintToString(prompt)
                  << "; its output so far: " << ::testing::PrintToString(process_->result.output);
    return false;
  }
  process_->input += text;
  process_->mark = process_->result.output.size();
  return true;
}

RunResult RunningProgram::finish(const std::string& text) {
  if (!process_) return {};
  process_->input += text;
  exchange(process_->program, process_->input, process_->written, true, process_->result);
  wait_for_end(process_->program, process_->result);
  return process_->result;
}

}  // namespace tk::testing
