#ifndef TK_COMMON_PLATFORM_TERMINAL_H_
#define TK_COMMON_PLATFORM_TERMINAL_H_

// The terminal that standard input and output are on: whether the screen takes escape
// sequences, the character set it shows and the width of its window, raw mode for the line
// editor, the wait for typed keys, and the signals from the keyboard and from outside, which are
// recorded for the reading loops to look at.

#include "common/platform/files.h"

namespace tk::platform {

/// True when `file` is a terminal.
bool is_terminal(const File& file);

/// True when `screen` is a terminal whose type (TERM) is set and is not "dumb".
/// Escape sequences sent to it then move the cursor instead of showing up as text. On Windows,
/// any console: it carries them out itself, or they are carried out through its calls (show).
bool takes_escape_sequences(const File& screen);

/// True when the locale that the environment names has the UTF-8 character set.
/// The environment's locale is set only to read its character set; the program's own stays "C".
/// On Windows, the console's output code page, which is UTF-8 while a program runs.
bool locale_is_utf8();

/// The width in columns of the window that standard output is shown in; 0 when not told.
/// On Windows, the width of the console's screen buffer, at which its rows wrap.
int window_columns();

/// True when the settings of the terminal on standard input can be read.
/// Raw mode can then be tried.
bool terminal_settings_readable();

/// Installs, once, the handlers of the signals from the keyboard and from outside.
/// They record an interrupt, a continue and a change of the window's size, give the terminal back
/// before a stop, and give it back before a signal ends the program.
void watch_terminal_signals();

/// True when an interrupt (Ctrl-C from outside) has come since the last look.
/// The record is cleared.
bool take_interrupt();

/// True when the program has been continued after a stop since the last look.
/// The record is cleared.
bool take_continue();

/// True when the window has changed size since the last look.
/// The record is cleared.
bool take_resize();

/// Records a continue, so that the next look finds one.
void record_continue();

/// Enters raw mode; false when the terminal refuses.
/// Keys then arrive one by one, unechoed, with Ctrl-C, Ctrl-Z and the flow control keys as bytes;
/// line ends written still start the next row.
bool enter_raw_mode() noexcept;

/// Gives the terminal back the settings it had before raw mode; nothing when not in raw mode.
void leave_raw_mode() noexcept;

/// Drops the keys typed but not read yet.
void discard_typed_keys();

/// How a wait for typed keys ended.
enum class KeyWait { kReadable, kSignal, kTimeout, kGone };

/// Waits until typed bytes can be read, a recorded signal comes, or the time is over.
/// A timeout of -1 sets no limit. A signal that comes after the last look at the records still ends
/// the wait.
KeyWait wait_for_keys(int timeout_milliseconds);

/// Reads what has been typed, at most `size` bytes; 0 only at the end of input.
/// The bytes are those a terminal sends: a Windows console's keys, read as records in raw mode,
/// are turned into them.
std::size_t read_typed(const File& keyboard, char* buffer, std::size_t size);

/// Shows `bytes` on the terminal `screen`, escape sequences and all.
/// Where a Windows console does not carry out escape sequences itself, they are carried out here
/// through its own calls.
void show(const File& screen, std::string_view bytes);

/// Stops the program's job as the keyboard's suspend key would; returns once it is continued.
void suspend_job();

/// Makes the console read and show UTF-8 while the program runs, where it has code pages.
/// Windows consoles do; they get their code pages back when the program ends, so that a typed
/// name reaches the program as the same bytes as on a terminal here.
void use_utf8_console() noexcept;

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_TERMINAL_H_
