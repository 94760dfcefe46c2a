// The terminal on Windows: the console. Its modes and code pages change only through the undo
// list here, so that they are given back as found on every way out; keys are read as input
// records and turned into the bytes a terminal sends, for the shared line editor; the screen is
// drawn with escape sequences where the console carries them out, and through the console's
// own calls where it does not; Ctrl-C is recorded by the control handler for the reading loops.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/platform/console_key.h"
#include "common/platform/screen_actions.h"
#include "common/platform/terminal.h"

namespace tk::platform {

namespace {

// The key translation keeps the console's values in headers of its own.
static_assert(kRightAltPressed == RIGHT_ALT_PRESSED && kLeftAltPressed == LEFT_ALT_PRESSED &&
              kRightCtrlPressed == RIGHT_CTRL_PRESSED && kLeftCtrlPressed == LEFT_CTRL_PRESSED &&
              kShiftPressed == SHIFT_PRESSED && kEnhancedKey == ENHANCED_KEY);
static_assert(virtual_key::kBack == VK_BACK && virtual_key::kTab == VK_TAB &&
              virtual_key::kClear == VK_CLEAR && virtual_key::kReturn == VK_RETURN &&
              virtual_key::kShift == VK_SHIFT && virtual_key::kControl == VK_CONTROL &&
              virtual_key::kMenu == VK_MENU && virtual_key::kEscape == VK_ESCAPE &&
              virtual_key::kPrior == VK_PRIOR && virtual_key::kNext == VK_NEXT &&
              virtual_key::kEnd == VK_END && virtual_key::kHome == VK_HOME &&
              virtual_key::kLeft == VK_LEFT && virtual_key::kUp == VK_UP &&
              virtual_key::kRight == VK_RIGHT && virtual_key::kDown == VK_DOWN &&
              virtual_key::kInsert == VK_INSERT && virtual_key::kDelete == VK_DELETE &&
              virtual_key::kNumpad0 == VK_NUMPAD0 && virtual_key::kNumpad9 == VK_NUMPAD9 &&
              virtual_key::kF1 == VK_F1 && virtual_key::kF12 == VK_F12);

HANDLE console_input() {
  return GetStdHandle(STD_INPUT_HANDLE);
}
HANDLE console_output() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

bool is_console(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// ---- The console's settings and the undo list ----------------------------------------------

enum class Setting { kInputMode, kOutputMode, kInputCodePage, kOutputCodePage };

struct Undo {
  Setting setting;
  DWORD value;
};

// Every change pushes the setting's value as it was; walking the list back gives the console
// back. The control handler runs on a thread of its own, so the list is only touched under the
// lock; once the program is ending nothing more is changed.
SRWLOCK undo_lock = SRWLOCK_INIT;
constexpr std::size_t kUndoCapacity = 8;
Undo undo_list[kUndoCapacity];
std::size_t undo_count = 0;
bool ending = false;
// Where raw mode's own change begins in the list; kNotRaw when raw mode is not in force.
constexpr std::size_t kNotRaw = ~std::size_t{0};
std::size_t raw_mark = kNotRaw;

bool read_setting(Setting setting, DWORD& value) {
  switch (setting) {
    case Setting::kInputMode:
      return GetConsoleMode(console_input(), &value) != 0;
    case Setting::kOutputMode:
      return GetConsoleMode(console_output(), &value) != 0;
    case Setting::kInputCodePage:
      value = GetConsoleCP();
      return value != 0;
    case Setting::kOutputCodePage:
      value = GetConsoleOutputCP();
      return value != 0;
  }
  return false;
}

bool write_setting(Setting setting, DWORD value) {
  switch (setting) {
    case Setting::kInputMode:
      return SetConsoleMode(console_input(), value) != 0;
    case Setting::kOutputMode:
      return SetConsoleMode(console_output(), value) != 0;
    case Setting::kInputCodePage:
      return SetConsoleCP(value) != 0;
    case Setting::kOutputCodePage:
      return SetConsoleOutputCP(value) != 0;
  }
  return false;
}

class UndoLock {
 public:
  UndoLock() { AcquireSRWLockExclusive(&undo_lock); }
  ~UndoLock() { ReleaseSRWLockExclusive(&undo_lock); }
  UndoLock(const UndoLock&) = delete;
  UndoLock& operator=(const UndoLock&) = delete;
};

// Changes `setting` to `value` with its undo pushed first; false, with nothing changed, when the
// console refuses.
bool change(Setting setting, DWORD value) {
  UndoLock lock;
  DWORD found;
  if (ending || undo_count == kUndoCapacity || !read_setting(setting, found)) return false;
  undo_list[undo_count++] = {setting, found};
  if (write_setting(setting, value)) return true;
  --undo_count;
  return false;
}

void undo_down_to(std::size_t mark) noexcept {
  UndoLock lock;
  while (undo_count > mark) {
    --undo_count;
    write_setting(undo_list[undo_count].setting, undo_list[undo_count].value);
  }
  if (raw_mark != kNotRaw && raw_mark >= undo_count) raw_mark = kNotRaw;
}

// The last way out: everything given back, and nothing changed after.
void give_back_for_good() noexcept {
  undo_down_to(0);
  UndoLock lock;
  ending = true;
}

// ---- Ctrl-C, Ctrl-Break, the closing window and crashes ------------------------------------

// What the control handler shares with the reading loops: it records Ctrl-C and sets the event
// that the loops wait on together with the console's input.
std::atomic<bool> interrupt_recorded{false};
std::atomic<bool> continue_recorded{false};
HANDLE interrupt_event = nullptr;
// Set when the console's records tell of a new size of its screen buffer.
bool resize_recorded = false;
// Ctrl-C is recorded only once the reading loops look at the records (at a terminal); before
// that, and in plain mode, it ends the program as it would have.
std::atomic<bool> interrupts_watched{false};

BOOL WINAPI on_control_event(DWORD event) {
  if (event == CTRL_C_EVENT && interrupts_watched) {
    interrupt_recorded = true;
    SetEvent(interrupt_event);
    return TRUE;
  }
  // Ctrl-Break, the window closing, logging off, shutting down: the program ends as the system's
  // own handler ends it, once the console is given back.
  give_back_for_good();
  return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  give_back_for_good();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int signal_number) {
  give_back_for_good();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void give_back_at_exit() {
  give_back_for_good();
}

// Before the first change of the console: every way out of the program gives it back.
void guard_the_console() {
  static bool guarded = false;
  if (guarded) return;
  guarded = true;
  interrupt_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_control_event, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  std::signal(SIGABRT, on_abort);
  std::atexit(give_back_at_exit);
}

// ---- The screen ------------------------------------------------------------------------------

// How the screen takes the escape sequences of the shared code.
enum class Drawing {
  kUnknown,
  kSequences,  // the console carries them out itself (Windows 10 and later)
  kCalls,      // they are carried out here, through the console's own calls
};
Drawing drawing = Drawing::kUnknown;

// A console that accepts the mode of escape sequences may still not carry them out (Wine's
// takes the mode and writes the sequences as text). Saving and restoring the cursor moves it
// nowhere where they are carried out; what it writes where they are not is put back as it was.
bool carries_out_sequences(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return false;
  const wchar_t probe[] =
      L"\x1b"
      L"7\x1b"
      L"8";
  constexpr SHORT kProbeLength = 4;
  if (info.dwSize.X < kProbeLength) return false;
  COORD row_start{0, info.dwCursorPosition.Y};
  CHAR_INFO saved[kProbeLength];
  SMALL_RECT area{0, row_start.Y, kProbeLength - 1, row_start.Y};
  if (!ReadConsoleOutputW(output, saved, COORD{kProbeLength, 1}, COORD{0, 0}, &area)) {
    return false;
  }
  SetConsoleCursorPosition(output, row_start);
  DWORD written = 0;
  WriteConsoleW(output, probe, kProbeLength, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO after;
  bool moved = !GetConsoleScreenBufferInfo(output, &after) ||
               after.dwCursorPosition.X != row_start.X || after.dwCursorPosition.Y != row_start.Y;
  if (moved) WriteConsoleOutputW(output, saved, COORD{kProbeLength, 1}, COORD{0, 0}, &area);
  SetConsoleCursorPosition(output, info.dwCursorPosition);
  return !moved;
}

// Escape sequences where the console carries them out, with the xterm's wrap: a row's last
// column written leaves the cursor there until the next byte, and a line feed is only a line
// feed (the line ends written turn into CR LF, as a terminal's output processing does).
void choose_screen() {
  if (drawing != Drawing::kUnknown) return;
  drawing = Drawing::kCalls;
  HANDLE output = console_output();
  DWORD mode;
  if (!GetConsoleMode(output, &mode)) return;
  std::size_t mark = undo_count;
  DWORD sequences = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                    ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  if (change(Setting::kOutputMode, sequences) && carries_out_sequences(output)) {
    drawing = Drawing::kSequences;
    return;
  }
  undo_down_to(mark);
  change(Setting::kOutputMode,
         (mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT) &
             ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN));
}

// The length of a UTF-8 sequence cut short at the end of `bytes` (0 when none is), kept for the
// next write so that a character is never split between two.
std::size_t cut_short_utf8(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    unsigned char byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xc0) == 0x80) continue;
    std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// Bytes that are not UTF-8 are shown as U+FFFD.
std::wstring wide_for_screen(std::string_view bytes) {
  if (bytes.empty()) return {};
  int length =
      MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), length);
  return out;
}

void write_console(HANDLE output, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return;  // the console is gone; what is left cannot be shown
    }
    text.remove_prefix(written);
  }
}

// The escape sequences carried out through the console's calls, with the xterm's wrap kept
// here: the console would take the cursor to the next row as soon as a row's last column is
// written, so that column is written in place and the cursor left on it, and the move down
// comes with the next character.
class CalledScreen {
 public:
  void show(HANDLE output, std::string_view bytes) {
    carry_.append(bytes);
    std::vector<ScreenAction> actions;
    std::size_t used = read_screen_actions(carry_, actions);
    for (const ScreenAction& action : actions) carry_out(output, action);
    carry_.erase(0, used);
  }

 private:
  void carry_out(HANDLE output, const ScreenAction& action) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    COORD cursor = info.dwCursorPosition;
    SHORT width = info.dwSize.X;
    const SMALL_RECT& window = info.srWindow;
    auto move_to = [&](int column, int row) {
      column = std::clamp(column, 0, width - 1);
      row = std::clamp(row, static_cast<int>(window.Top), static_cast<int>(window.Bottom));
      SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
    };
    auto blank = [&](COORD from, DWORD cells) {
      DWORD done;
      FillConsoleOutputCharacterW(output, L' ', cells, from, &done);
      FillConsoleOutputAttribute(output, info.wAttributes, cells, from, &done);
    };
    bool was_at_row_end = at_row_end_;
    at_row_end_ = false;
    switch (action.kind) {
      case ScreenActionKind::kText:
        at_row_end_ = was_at_row_end;
        write_text(output, action.text);
        break;
      case ScreenActionKind::kCarriageReturn:
        move_to(0, cursor.Y);
        break;
      case ScreenActionKind::kLineFeed:
        write_console(output, L"\n");
        break;
      case ScreenActionKind::kBeep:
        at_row_end_ = was_at_row_end;
        write_console(output, L"\a");
        break;
      case ScreenActionKind::kCursorUp:
        move_to(cursor.X, cursor.Y - action.count);
        break;
      case ScreenActionKind::kCursorDown:
        move_to(cursor.X, cursor.Y + action.count);
        break;
      case ScreenActionKind::kCursorRight:
        move_to(cursor.X + action.count, cursor.Y);
        break;
      case ScreenActionKind::kCursorLeft:
        move_to(cursor.X - action.count, cursor.Y);
        break;
      case ScreenActionKind::kCursorTo:
        move_to(window.Left + action.column, window.Top + action.row);
        break;
      case ScreenActionKind::kEraseToEndOfLine:
        blank(cursor, static_cast<DWORD>(width - cursor.X));
        break;
      case ScreenActionKind::kEraseToEndOfScreen:
        blank(cursor, static_cast<DWORD>(width - cursor.X) +
                          static_cast<DWORD>(width) * static_cast<DWORD>(window.Bottom - cursor.Y));
        break;
      case ScreenActionKind::kEraseScreen:
        blank(COORD{0, window.Top},
              static_cast<DWORD>(width) * static_cast<DWORD>(window.Bottom - window.Top + 1));
        break;
    }
  }

  // Writes `bytes` from the cursor on, a row at a time; a tab is blanks up to the next multiple
  // of 8 columns.
  void write_text(HANDLE output, std::string_view bytes) {
    std::wstring text = wide_for_screen(bytes);
    std::size_t at = 0;
    while (at < text.size()) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!GetConsoleScreenBufferInfo(output, &info)) return;
      if (at_row_end_) {
        at_row_end_ = false;
        write_console(output, L"\r\n");
        continue;
      }
      SHORT width = info.dwSize.X;
      SHORT column = info.dwCursorPosition.X;
      std::wstring row;
      std::size_t room = static_cast<std::size_t>(width - column);
      while (at < text.size() && row.size() < room) {
        if (text[at] == L'\t') {
          std::size_t blanks = 8 - (column + row.size()) % 8;
          row.append(std::min(blanks, room - row.size()), L' ');
        } else {
          row += text[at];
        }
        ++at;
      }
      if (row.size() < room) {
        write_console(output, row);
        continue;
      }
      // The row's last column: written in place, the cursor left on it.
      write_console(output, std::wstring_view(row).substr(0, row.size() - 1));
      COORD last{static_cast<SHORT>(width - 1), info.dwCursorPosition.Y};
      DWORD done;
      WriteConsoleOutputCharacterW(output, &row.back(), 1, last, &done);
      SetConsoleCursorPosition(output, last);
      at_row_end_ = true;
    }
  }

  std::string carry_;
  bool at_row_end_ = false;
};

CalledScreen called_screen;
std::string sequence_carry;

// ---- The keyboard ----------------------------------------------------------------------------

// Bytes of keys read from the console and not taken yet, and the translation's state.
std::string typed;
ConsoleKeyState key_state;

// Reads the records waiting in the console's input and adds the bytes of their keys.
bool read_records() {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(console_input(), records, 64, &count)) return false;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resize_recorded = true;
    if (records[i].EventType != KEY_EVENT) continue;  // the mouse, focus, menus
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    ConsoleKeyEvent event;
    event.virtual_key = key.wVirtualKeyCode;
    event.unit = static_cast<char16_t>(key.uChar.UnicodeChar);
    event.key_down = key.bKeyDown != 0;
    event.control_state = key.dwControlKeyState;
    event.repeat_count = key.wRepeatCount;
    typed += terminal_bytes_of(event, key_state);
  }
  return true;
}

}  // namespace

bool is_terminal(const File& file) {
  return is_console(reinterpret_cast<HANDLE>(file.handle()));
}

bool takes_escape_sequences(const File& screen) {
  return is_terminal(screen);
}

// The console's own code page: UTF-8 while the program runs.
bool locale_is_utf8() {
  return GetConsoleOutputCP() == CP_UTF8;
}

// A console's rows are as wide as its screen buffer, which can be wider than its window.
int window_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console_output(), &info)) return 0;
  return info.dwSize.X;
}

bool terminal_settings_readable() {
  return is_console(console_input());
}

// The screen's escape sequences are settled here too, before the program's first output.
void watch_terminal_signals() {
  guard_the_console();
  interrupts_watched = true;
  if (is_console(console_output())) choose_screen();
}

bool take_interrupt() {
  return interrupt_recorded.exchange(false);
}

bool take_continue() {
  return continue_recorded.exchange(false);
}

bool take_resize() {
  bool recorded = resize_recorded;
  resize_recorded = false;
  return recorded;
}

void record_continue() {
  continue_recorded = true;
}

// Keys come as records, unechoed, Ctrl-C among them where the console gives it as a key; a new
// size of the screen buffer comes as a record too.
bool enter_raw_mode() noexcept {
  if (raw_mark != kNotRaw) return true;
  DWORD mode;
  if (!GetConsoleMode(console_input(), &mode)) return false;
  std::size_t mark = undo_count;
  DWORD raw =
      (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT)) |
      ENABLE_WINDOW_INPUT;
  if (!change(Setting::kInputMode, raw)) return false;
  raw_mark = mark;
  return true;
}

void leave_raw_mode() noexcept {
  if (raw_mark == kNotRaw) return;
  undo_down_to(raw_mark);
  raw_mark = kNotRaw;
}

void discard_typed_keys() {
  FlushConsoleInputBuffer(console_input());
  typed.clear();
  key_state = {};
}

// Waits on the console's input and on the control handler's event together, so that Ctrl-C as
// a control event ends the wait as it comes. In raw mode the records are read here, and the wait
// goes on past those that type nothing (keys let go, Shift alone, the mouse).
KeyWait wait_for_keys(int timeout_milliseconds) {
  if (raw_mark != kNotRaw && !typed.empty()) return KeyWait::kReadable;
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_milliseconds);
  for (;;) {
    if (interrupt_recorded || continue_recorded || resize_recorded) return KeyWait::kSignal;
    DWORD wait = INFINITE;
    if (timeout_milliseconds >= 0) {
      ULONGLONG now = GetTickCount64();
      wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    HANDLE handles[] = {interrupt_event, console_input()};
    DWORD ready = WaitForMultipleObjects(2, handles, FALSE, wait);
    if (ready == WAIT_OBJECT_0) return KeyWait::kSignal;
    if (ready == WAIT_TIMEOUT) return KeyWait::kTimeout;
    if (ready != WAIT_OBJECT_0 + 1) return KeyWait::kGone;
    if (raw_mark == kNotRaw) return KeyWait::kReadable;  // the console's own line editing reads
    if (!read_records()) return KeyWait::kGone;
    if (!typed.empty()) return KeyWait::kReadable;
    if (resize_recorded) return KeyWait::kSignal;
  }
}

std::size_t read_typed(const File& keyboard, char* buffer, std::size_t size) {
  if (raw_mark == kNotRaw && typed.empty()) return read_some(keyboard, buffer, size);
  // The reading loops come here once wait_for_keys has found keys; otherwise the read waits.
  while (typed.empty()) {
    if (!read_records()) return 0;
  }
  std::size_t count = std::min(size, typed.size());
  typed.copy(buffer, count);
  typed.erase(0, count);
  return count;
}

void show(const File& screen, std::string_view bytes) {
  HANDLE output = reinterpret_cast<HANDLE>(screen.handle());
  if (!is_console(output)) {
    write_all(screen, bytes);
    return;
  }
  choose_screen();
  if (drawing == Drawing::kCalls) {
    called_screen.show(output, bytes);
    return;
  }
  sequence_carry.append(bytes);
  std::size_t keep = cut_short_utf8(sequence_carry);
  std::string_view whole(sequence_carry.data(), sequence_carry.size() - keep);
  std::wstring text;
  for (wchar_t unit : wide_for_screen(whole)) {
    if (unit == L'\n') text += L'\r';
    text += unit;
  }
  write_console(output, text);
  sequence_carry.erase(0, whole.size());
}

// A console has no jobs to stop; the answer is shown again where it stands.
void suspend_job() {}

// A console found with line feeds that do not return (left so by the program that started this
// one: the deleter starts the interpreter) gets them back for the run, so that the line ends this
// program writes start the next row.
void use_utf8_console() noexcept {
  if (!is_console(console_input()) && !is_console(console_output())) return;
  guard_the_console();
  change(Setting::kInputCodePage, CP_UTF8);
  change(Setting::kOutputCodePage, CP_UTF8);
  DWORD mode;
  if (GetConsoleMode(console_output(), &mode) && (mode & DISABLE_NEWLINE_AUTO_RETURN) != 0) {
    change(Setting::kOutputMode, mode & ~static_cast<DWORD>(DISABLE_NEWLINE_AUTO_RETURN));
  }
}

}  // namespace tk::platform
