// How a screen shows texts, which both consoles and the checker's report ask.

#include "common/console/console_io.h"

#include "common/platform/terminal.h"

namespace tk {

ScreenKind screen_kind_of(const platform::File& output) {
  if (!platform::is_terminal(output)) return ScreenKind::kNotTerminal;
  return platform::locale_is_utf8() ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
}

}  // namespace tk
