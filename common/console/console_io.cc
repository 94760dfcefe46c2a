// How a screen shows texts, which both consoles and the checker's report ask, and the words for
// people that both consoles write beside the screen.

#include "common/console/console_io.h"

#include <string>

#include "common/error.h"
#include "common/platform/terminal.h"

namespace tk {

ScreenKind screen_kind_of(const platform::File& output) {
  if (!platform::is_terminal(output)) return ScreenKind::kNotTerminal;
  return platform::locale_is_utf8() ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
}

void tell_on_standard_error(std::string_view line) noexcept {
  try {
    platform::show(platform::standard_stream(platform::StandardStream::kError),
                   std::string(line) + "\n");
  } catch (const Error&) {
    // Words that cannot be written are lost; the report on the screen still stands.
  }
}

}  // namespace tk
