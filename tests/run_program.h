#ifndef TK_TESTS_RUN_PROGRAM_H_
#define TK_TESTS_RUN_PROGRAM_H_

// What the tests need to run the suite's real programs in plain mode: a fresh temporary folder,
// the program started there with its whole input or answered step by step, what it wrote and how
// it ended, and the limits, fifos and groups that the POSIX tests set around it.

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/types.h>
#endif

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tk::testing {

/// The user and group id a program runs as when RunOptions::unprivileged drops root's rights.
inline constexpr unsigned kUnprivilegedId = 65534;

/// A fresh empty folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  /// The folder's absolute path.
  const std::string& path() const { return path_; }
  /// The absolute path of `name` inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  /// Writes `bytes` to `name` inside the folder.
  void write(const std::string& name, const std::string& bytes) const;
  /// The bytes of `name` inside the folder; fails the test when it cannot be read.
  std::string read(const std::string& name) const;
  /// True when `name` exists inside the folder.
  bool exists(const std::string& name) const;
  /// As root, hands the folder and all now in it to kUnprivilegedId (modes kept); else no-op.
  void share_with_unprivileged() const;

 private:
  std::string path_;
};

/// True where the system makes symbolic links: POSIX, not the C runtime of Windows.
bool makes_symbolic_links();

/// Works in `folder` while it lives, and goes back to the folder it was in.
class InFolder {
 public:
  /// Moves into `folder`.
  explicit InFolder(const std::string& folder);
  /// Moves back.
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string saved_;
};

/// What a program run gave.
struct RunResult {
  /// Everything the program wrote to standard output.
  std::string output;
  /// Everything the program wrote to standard error.
  std::string error_output;
  /// The exit status, or 128 + the signal number when a signal ended it.
  int status = -1;
};

/// Options of run_program beyond the input.
struct RunOptions {
  /// Environment entries to set ("NAME=value"); the rest of the environment is kept.
  std::vector<std::string> environment;
  /// Environment variables to remove.
  std::vector<std::string> unset;
  /// Arguments after the program's name.
  /// On Windows they are joined with one blank each into the command line as they stand, the way
  /// the deleter starts its interpreter.
  std::vector<std::string> arguments;
  /// As root, run the program as kUnprivilegedId with no groups, so modes bind it; else no-op.
  bool unprivileged = false;
  /// A fault for tests/fault_shim.cc to inject into the program ("EVENT NAME N ACTION"), or "".
  std::string fault;
  /// With `fault`, a file where the fault library writes how many calls of its EVENT on its
  /// NAME the program made, or "".
  std::string fault_tally;
  /// Starts the program with SIGCHLD ignored, as a parent that ignores it leaves it.
  bool ignore_child_signal = false;
};

/// The absolute path of one of the suite's programs in the build folder ("tkdkgen").
std::string program_path(const std::string& name);

/// Runs program `name` in plain mode (input from a pipe, output to a pipe) in `folder` with
/// `input` as its standard input, and waits for it to end.
RunResult run_program(const std::string& name, const std::string& folder, const std::string& input,
                      const RunOptions& options = {});

#ifndef _WIN32
/// How many calls of the fault library's `event` ("fs" for every call of the file system) on
/// the file `file` ("*" for every file) a run of program `name` makes; -1 when it did not end
/// normally.
/// A test then runs the program again with the fault "EVENT FILE N kill" for each N from 1 to
/// that number, to stop it after each of those calls in turn. The count is the same at every
/// run only when nothing the program reads depends on timing: give it no answers on a pipe
/// that it reads a piece at a time, or answers that it takes whole.
long count_calls(const std::string& event, const std::string& file, const std::string& name,
                 const std::string& folder, const std::string& input, RunOptions options = {});
#endif

/// A program started as run_program starts it, whose input is given a piece at a time.
// So a test can change files while the program waits for an answer.
class RunningProgram {
 public:
  /// Starts program `name` in `folder`.
  RunningProgram(const std::string& name, const std::string& folder,
                 const RunOptions& options = {});
  /// Kills the program if it still runs.
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  /// Waits until the program asks `prompt`, then adds `text` to its input.
  /// The input so far is given first; the output must then grow and end with `prompt`, where the
  /// program waits for an answer. Fails the test when it does not stop there within seconds.
  bool answer_at(const std::string& prompt, const std::string& text);
  /// Gives the input so far and `text`, closes the input and waits for the program's end.
  RunResult finish(const std::string& text = "");

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

#ifndef _WIN32
/// Lowers this process's soft limit on `kResource` while it lives; a program started meanwhile
/// inherits it.
template <auto kResource>
class LoweredLimit {
 public:
  /// Lowers the limit to `value`.
  explicit LoweredLimit(rlim_t value) {
    getrlimit(kResource, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = value;
    EXPECT_EQ(setrlimit(kResource, &lowered), 0);
  }
  /// Gives the limit back.
  ~LoweredLimit() { setrlimit(kResource, &saved_); }
  LoweredLimit(const LoweredLimit&) = delete;
  LoweredLimit& operator=(const LoweredLimit&) = delete;

 private:
  rlimit saved_{};
};

/// A lowered file size limit: the program finds a write past it fail as a full disk.
using FileSizeLimit = LoweredLimit<RLIMIT_FSIZE>;

/// A lowered limit on the memory that a program started meanwhile may take; the test itself
/// takes little.
using MemoryLimit = LoweredLimit<RLIMIT_AS>;

/// A group of the user's besides the one new files get, or nothing when there is none.
// As root, kUnprivilegedId.
std::optional<gid_t> another_group();
#endif

/// Reads the file at `path` whole; fails the test when it cannot be read.
std::string read_file(const std::string& path);

/// A fifo made at `path` that a writer holds open while it lives, for the POSIX tests.
// It holds the magic text of a deck file: reading it would never end.
class HeldFifo {
 public:
  explicit HeldFifo(const std::string& path);
  ~HeldFifo();
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

 private:
  int writer_ = -1;
};

}  // namespace tk::testing

#endif  // TK_TESTS_RUN_PROGRAM_H_
