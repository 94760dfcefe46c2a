// The terminal on a POSIX system: termios raw mode, the signal handlers that give the terminal
// back, the ppoll wait with the watched signals held off until it begins, the window's width and
// the locale's character set.

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/platform/terminal.h"

namespace tk::platform {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

// What the signal handlers share with the reading loops. The handlers of SIGINT, SIGCONT and
// SIGWINCH only record that the signal came; the loops look at the records whenever a wait is
// interrupted.
volatile std::sig_atomic_t interrupt_recorded = 0;
volatile std::sig_atomic_t continue_recorded = 0;
volatile std::sig_atomic_t resize_recorded = 0;
// The terminal's settings as they were found, and whether raw mode may be in force: set before
// raw mode is entered, so that a handler running at any moment after gives the settings back.
termios found_settings;
volatile std::sig_atomic_t raw_mode_in_force = 0;

void record_signal(int signal_number) {
  if (signal_number == SIGINT) interrupt_recorded = 1;
  if (signal_number == SIGCONT) continue_recorded = 1;
  if (signal_number == SIGWINCH) resize_recorded = 1;
}

// Crash signals and the signals that end the program: the terminal is given back, then the
// signal does what it would have done, once this handler returns.
void end_on_signal(int signal_number) {
  leave_raw_mode();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

// A stop from the keyboard or from outside: the terminal is given back while the job is
// stopped. SIGSTOP is used because it stops the job also where SIGTSTP would be discarded.
void stop_on_signal(int) {
  int saved_errno = errno;
  leave_raw_mode();
  raise(SIGSTOP);
  continue_recorded = 1;
  errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), bool keep_ignored) {
  struct sigaction action {};
  if (keep_ignored && sigaction(signal_number, nullptr, &action) == 0 &&
      action.sa_handler == SIG_IGN) {
    return;  // the parent wants this signal ignored (a job started without job control)
  }
  action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Calls elsewhere in the programs go on after a handler; the reading loops wait in ppoll,
  // which an arriving signal always interrupts.
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool is_terminal(const File& file) {
  return ::isatty(static_cast<int>(file.handle())) != 0;
}

bool takes_escape_sequences(const File& screen) {
  const char* term = std::getenv("TERM");
  return is_terminal(screen) && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

bool locale_is_utf8() {
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    std::string codeset = nl_langinfo(CODESET);
    for (char& ch : codeset) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    utf8 = codeset == "UTF-8" || codeset == "UTF8";
  }
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

int window_columns() {
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool terminal_settings_readable() {
  termios settings;
  return tcgetattr(kInput, &settings) == 0;
}

void watch_terminal_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  install(SIGINT, record_signal, true);
  install(SIGCONT, record_signal, false);
  install(SIGWINCH, record_signal, false);
  install(SIGTSTP, stop_on_signal, true);
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) install(signal_number, end_on_signal, true);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    install(signal_number, end_on_signal, false);
  }
}

bool take_interrupt() {
  if (interrupt_recorded == 0) return false;
  interrupt_recorded = 0;
  return true;
}

bool take_continue() {
  if (continue_recorded == 0) return false;
  continue_recorded = 0;
  return true;
}

bool take_resize() {
  if (resize_recorded == 0) return false;
  resize_recorded = 0;
  return true;
}

void record_continue() {
  continue_recorded = 1;
}

// This and leave_raw_mode are the only places that change the terminal. Output processing is
// left as found, so a line end written by the console still starts the next row.
bool enter_raw_mode() noexcept {
  if (raw_mode_in_force == 0) {
    termios current;
    if (tcgetattr(kInput, &current) != 0) return false;
    found_settings = current;
  }
  termios raw = found_settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_mode_in_force = 1;
  int result;
  while ((result = tcsetattr(kInput, TCSANOW, &raw)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    leave_raw_mode();
    return false;
  }
  return true;
}

// Safe in a signal handler: tcsetattr and sigprocmask are async-signal-safe. SIGTTOU is held
// off meanwhile, so that the settings are given back also by a job that was put in the
// background.
void leave_raw_mode() noexcept {
  if (raw_mode_in_force == 0) return;
  sigset_t hold, previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  while (tcsetattr(kInput, TCSANOW, &found_settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  raw_mode_in_force = 0;
}

void discard_typed_keys() {
  tcflush(kInput, TCIFLUSH);
}

KeyWait wait_for_keys(int timeout_milliseconds) {
  // The signals whose records the reading loops look at are held off from the last look at the
  // records until the wait has begun: one that came in between would otherwise go unseen until
  // the next key.
  sigset_t watched, previous;
  sigemptyset(&watched);
  for (int signal_number : {SIGINT, SIGCONT, SIGTSTP, SIGWINCH}) sigaddset(&watched, signal_number);
  sigprocmask(SIG_BLOCK, &watched, &previous);
  if (interrupt_recorded != 0 || continue_recorded != 0 || resize_recorded != 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return KeyWait::kSignal;
  }
  pollfd input{kInput, POLLIN, 0};
  timespec limit{timeout_milliseconds / 1000, (timeout_milliseconds % 1000) * 1000000L};
  int ready = ppoll(&input, 1, timeout_milliseconds < 0 ? nullptr : &limit, &previous);
  int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) return saved_errno == EINTR ? KeyWait::kSignal : KeyWait::kGone;
  if (ready == 0) return KeyWait::kTimeout;
  return KeyWait::kReadable;
}

void suspend_job() {
  raise(SIGTSTP);
}

void use_utf8_console() noexcept {
  // A terminal here takes the bytes as they come; its character set is the user's to choose.
}

}  // namespace tk::platform
