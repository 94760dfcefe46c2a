// The console on Windows: escape sequences through the console's virtual terminal mode, Ctrl-C
// and Ctrl-Break recorded by a console control handler, a key mode without line editing for
// the key wait, the window's width, and the console's code pages switched to UTF-8 while the
// program runs. The suite's own line editor is not used at a Windows console: the console edits
// the line itself.

#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "common/platform/terminal.h"

namespace tk::platform {

namespace {

HANDLE keyboard() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

// Set by the control handler, which the system runs on a thread of its own.
std::atomic<bool> interrupt_recorded{false};
std::atomic<bool> continue_recorded{false};
std::atomic<bool> resize_recorded{false};
// Signalled with each recorded interrupt, so that a wait for keys ends at once.
HANDLE interrupt_event = nullptr;

DWORD found_mode = 0;
std::atomic<bool> key_mode_in_force{false};

BOOL WINAPI record_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    // The console is being closed or the user logs off: the console gets its mode back and
    // the program ends as it would have.
    leave_raw_mode();
    return FALSE;
  }
  interrupt_recorded = true;
  if (interrupt_event != nullptr) SetEvent(interrupt_event);
  return TRUE;
}

// True when the console's next input event is a typed character; events that type nothing
// (a key let go, the mouse, focus, a resize) are taken off, so that a wait does not end on them.
bool key_is_waiting(HANDLE input) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!PeekConsoleInputW(input, &record, 1, &count) || count == 0) return false;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0) {
      return true;
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resize_recorded = true;
    ReadConsoleInputW(input, &record, 1, &count);
  }
}

UINT found_input_code_page = 0;
UINT found_output_code_page = 0;

void give_back_code_pages() {
  if (found_input_code_page != 0) SetConsoleCP(found_input_code_page);
  if (found_output_code_page != 0) SetConsoleOutputCP(found_output_code_page);
}

}  // namespace

bool is_terminal(const File& file) {
  DWORD mode;
  return GetConsoleMode(reinterpret_cast<HANDLE>(file.handle()), &mode) != 0;
}

bool takes_escape_sequences(const File& screen) {
  HANDLE handle = reinterpret_cast<HANDLE>(screen.handle());
  DWORD mode;
  if (!GetConsoleMode(handle, &mode)) return false;
  if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) return true;
  // A console that cannot take the sequences (before Windows 10) gets a plain form feed.
  return SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool locale_is_utf8() {
  // The console shows the code page it is given, and the programs give it UTF-8 at their start.
  return GetConsoleOutputCP() == CP_UTF8;
}

int window_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool terminal_settings_readable() {
  // The suite's line editor needs keys one by one with the cursor drawn by escape sequences; at
  // a Windows console the console's own line editing reads the answers instead.
  return false;
}

void watch_terminal_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  interrupt_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(record_control, TRUE);
}

bool take_interrupt() {
  return interrupt_recorded.exchange(false);
}

bool take_continue() {
  return continue_recorded.exchange(false);
}

bool take_resize() {
  return resize_recorded.exchange(false);
}

void record_continue() {
  continue_recorded = true;
}

bool enter_raw_mode() noexcept {
  HANDLE input = keyboard();
  if (!key_mode_in_force) {
    if (!GetConsoleMode(input, &found_mode)) return false;
  }
  DWORD keys = found_mode &
               ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  key_mode_in_force = true;
  if (!SetConsoleMode(input, keys)) {
    leave_raw_mode();
    return false;
  }
  return true;
}

void leave_raw_mode() noexcept {
  if (!key_mode_in_force.exchange(false)) return;
  SetConsoleMode(keyboard(), found_mode);
}

void discard_typed_keys() {
  FlushConsoleInputBuffer(keyboard());
}

KeyWait wait_for_keys(int timeout_milliseconds) {
  if (interrupt_recorded || continue_recorded) return KeyWait::kSignal;
  HANDLE input = keyboard();
  DWORD mode;
  // With the console's own line editing, a read waits for the whole line itself.
  if (!GetConsoleMode(input, &mode) || (mode & ENABLE_LINE_INPUT)) return KeyWait::kReadable;
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_milliseconds);
  for (;;) {
    if (key_is_waiting(input)) return KeyWait::kReadable;
    DWORD wait = INFINITE;
    if (timeout_milliseconds >= 0) {
      ULONGLONG now = GetTickCount64();
      if (now >= deadline) return KeyWait::kTimeout;
      wait = static_cast<DWORD>(deadline - now);
    }
    HANDLE handles[2] = {input, interrupt_event};
    DWORD count = interrupt_event != nullptr ? 2 : 1;
    DWORD woke = WaitForMultipleObjects(count, handles, FALSE, wait);
    if (woke == WAIT_OBJECT_0 + 1) return KeyWait::kSignal;
    if (woke == WAIT_TIMEOUT) return KeyWait::kTimeout;
    if (woke != WAIT_OBJECT_0) return KeyWait::kGone;
  }
}

void suspend_job() {
  // Windows has no job control: the key that would suspend does nothing.
}

void use_utf8_console() noexcept {
  // Typed names and the screen carry the same UTF-8 bytes as on other systems; the console
  // gets its code pages back when the program ends.
  UINT input = GetConsoleCP();
  UINT output = GetConsoleOutputCP();
  if (input == 0 && output == 0) return;  // no console
  found_input_code_page = input;
  found_output_code_page = output;
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  std::atexit(give_back_code_pages);
}

}  // namespace tk::platform
