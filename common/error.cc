// The error table's lookups.

#include "common/error.h"

namespace tk {

// Turns a numbered error into text by searching one constant table. An error carries its number
// and, for some cases, two figures; the message comes from the number alone, while the longer
// words are built from the figures when the case has them. Both lookups have a fallback text, so
// an unknown number still yields something to show.
Error::Error(int code, int system_code) noexcept : code_(code), system_code_(system_code) {}

Error::Error(int code, ErrorCase error_case, std::size_t first, std::size_t second) noexcept
    : code_(code), system_code_(0), case_(error_case), first_(first), second_(second) {}

// The pointer leads to constant text, so it stays valid after the error object is gone.
const char* Error::what() const noexcept {
  return error_message(code_);
}

namespace {

// Returns null for an unknown code, which callers must test before reading the entry.
const NumberedError* find_entry(int code) noexcept {
  for (const NumberedError& entry : kErrorTable) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

}  // namespace

const char* error_message(int code) noexcept {
  const NumberedError* entry = find_entry(code);
  return entry != nullptr ? entry->message : "Unprintable error";
}

bool is_in_error_table(int code) noexcept {
  return find_entry(code) != nullptr;
}

Error name_too_long_to_copy(std::size_t length, std::size_t limit) noexcept {
  return Error(kIllegalFunctionCall, ErrorCase::kNameTooLongToCopy, length, limit);
}

Error name_character_not_copyable(char character) noexcept {
  // The cast to unsigned char keeps a negative char from widening to a huge figure; error_words
  // narrows it back.
  return Error(kBadFileName, ErrorCase::kNameCharacter, static_cast<unsigned char>(character));
}

std::string error_words(const Error& error) {
  // Cases with figures return their own sentence; kNumberOnly leaves the switch for the table
  // lookup below.
  switch (error.error_case()) {
    case ErrorCase::kNameTooLongToCopy:
      return "The deck file's name has " + std::to_string(error.first_figure()) +
             " characters; the deleter can copy names of up to " +
             std::to_string(error.second_figure()) + ". Give the file a shorter name.";
    case ErrorCase::kNameCharacter: {
      char character = static_cast<char>(error.first_figure());
      // cmd.exe reads % and ! as the start of a variable even inside double quotes; a double
      // quote would end the quotes that keep the name whole.
      std::string why = character == '"' ? "no copy command can carry it"
                                         : "the command interpreter would read it as a variable";
      return "The deck file's name holds " + std::string(1, character) + ", and " + why +
             "; give the file a name without it.";
    }
    case ErrorCase::kNumberOnly:
      break;
  }
  const NumberedError* entry = find_entry(error.code());
  return entry != nullptr ? entry->words : "The program met an error that it has no words for.";
}

}  // namespace tk
