// How a screen shows texts, which both consoles ask, and how it shows the messages and reports
// of tkcmd and the checker.

#include "common/console/console_io.h"

#include "common/platform/terminal.h"

namespace tk {

ScreenKind screen_kind_of(const platform::File& output) {
  if (!platform::is_terminal(output)) return ScreenKind::kNotTerminal;
  return platform::locale_is_utf8() ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
}

ScreenKind message_kind_of(const platform::File& output) {
  ScreenKind kind = screen_kind_of(output);
  return kind == ScreenKind::kNotTerminal ? ScreenKind::kUtf8Text : kind;
}

}  // namespace tk
