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
bool takes_escape_sequences(const File& screen);
// Escape sequences sent to it then move the cursor instead of showing up as text.

/// True when the locale that the environment names has the UTF-8 character set.
bool locale_is_utf8();
// The environment's locale is set only to read its character set; the program's own stays "C".

/// The width in columns of the window that standard output is shown in; 0 when not told.
int window_columns();

/// True when the settings of the terminal on standard input can be read.
bool terminal_settings_readable();
// Raw mode can then be tried.

/// Installs, once, the handlers of the signals from the keyboard and from outside.
void watch_terminal_signals();
// They record an interrupt, a continue and a change of the window's size, give the terminal back
// before a stop, and give it back before a signal ends the program.

/// True when an interrupt (Ctrl-C from outside) has come since the last look.
bool take_interrupt();
// The record is cleared.

/// True when the program has been continued after a stop since the last look.
bool take_continue();
// The record is cleared.

/// True when the window has changed size since the last look.
bool take_resize();
// The record is cleared.

/// Records a continue, so that the next look finds one.
void record_continue();

/// Enters raw mode; false when the terminal refuses.
bool enter_raw_mode() noexcept;
// Keys then arrive one by one, unechoed, with Ctrl-C, Ctrl-Z and the flow control keys as bytes;
// line ends written still start the next row.

/// Gives the terminal back the settings it had before raw mode; nothing when not in raw mode.
void leave_raw_mode() noexcept;

/// Drops the keys typed but not read yet.
void discard_typed_keys();

/// How a wait for typed keys ended.
enum class KeyWait { kReadable, kSignal, kTimeout, kGone };

/// Waits until typed bytes can be read, a recorded signal comes, or the time is over.
KeyWait wait_for_keys(int timeout_milliseconds);
// A timeout of -1 sets no limit. A signal that comes after the last look at the records still ends
// the wait.

/// Stops the program's job as the keyboard's suspend key would; returns once it is continued.
void suspend_job();

/// Makes the console read and show UTF-8 while the program runs, where it has code pages.
void use_utf8_console() noexcept;
// Windows consoles do; they get their code pages back when the program ends, so that a typed
// name reaches the program as the same bytes as on a terminal here.

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_TERMINAL_H_
