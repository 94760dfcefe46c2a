// How a screen shows texts, which both consoles ask, how the messages and reports of tkcmd and
// the checker are shown, and the words for people that both consoles write beside the screen.

#include "common/console/console_io.h"

#include <string>

#include "common/error.h"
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

void tell_on_standard_error(std::string_view line) noexcept {
  try {
    platform::show(platform::standard_stream(platform::StandardStream::kError),
                   std::string(line) + "\n");
  } catch (const Error&) {
    // Words that cannot be written are lost; the report on the screen still stands.
  }
}

}  // namespace tk
