// Takes arbitrary command texts apart as the command interpreter does, and checks that the
// deleter's own command texts always come apart into the names it put in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/deck/deck_file.h"
#include "common/deck/deletion_log.h"
#include "common/process.h"
#include "fuzz/fuzz_support.h"
#include "tkcmd/copy_command.h"

namespace {

using tk::fuzz::check;
using tk::tkcmd::CopyCommand;
using tk::tkcmd::ParsedCommand;

std::string quoted(const std::string& word) {
  return "\"" + word + "\"";
}

void check_any_text(std::string_view text) {
  std::optional<std::vector<std::string>> words = tk::tkcmd::split_words(text);
  if (words) {
    std::string again;
    for (const std::string& word : *words) {
      check(word.find('"') == std::string::npos, "a word keeps a double quote", text);
      again += (again.empty() ? "" : "   ") + quoted(word);
    }
    // Every word between quotes, runs of blanks between them, splits into the same words.
    check(tk::tkcmd::split_words(again) == words, "quoted words split into other words", text);
  }
  ParsedCommand parsed = tk::tkcmd::parse_copy_command(text);
  check(parsed.command.has_value() != !parsed.problem.empty(),
        "a command is both accepted and refused, or neither", text);
  check(tk::tkcmd::parse_arguments({"/c", std::string(text)}) == parsed,
        "the arguments /c and the text give another command", text);
  check(!tk::tkcmd::parse_arguments({"/K", std::string(text)}).command,
        "a command without /C is accepted", text);
  if (!parsed.command) return;
  check(words.has_value() && words->size() == 3, "an accepted copy is not three words", text);
  const CopyCommand& copy = *parsed.command;
  check(!copy.source.empty() && !copy.destination.empty(), "a copy names an empty file", text);
  ParsedCommand rebuilt =
      tk::tkcmd::parse_copy_command("COPY " + quoted(copy.source) + " " + quoted(copy.destination));
  check(rebuilt == parsed, "the copy written back with quoted names is another copy", text);
}

// The deleter never gives a name with a double quote (it refuses it first) nor an empty one.
void check_deleter_commands(const std::string& name) {
  if (name.empty() || name.find('"') != std::string::npos) return;
  ParsedCommand backup = tk::tkcmd::parse_copy_command(tk::backup_command(name));
  check(backup.command == CopyCommand{name, std::string(tk::kBackupFile)},
        "the backup command does not copy the deck file to the backup", name);
  ParsedCommand copy_back = tk::tkcmd::parse_copy_command(tk::copy_back_command(name));
  check(copy_back.command == CopyCommand{std::string(tk::kTemporaryDeckFile), name},
        "the copy-back command does not copy the temporary deck file over the deck file", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tk::fuzz::as_text(data, size);
  check_any_text(text);
  check_deleter_commands(std::string(text));
  return 0;
}
