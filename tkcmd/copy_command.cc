// Splitting the command text into words at blanks outside double quotes, and the refusals of
// anything but a copy of one file onto another.

#include "tkcmd/copy_command.h"

namespace tk::tkcmd {

namespace {

ParsedCommand refused(std::string problem) {
  return ParsedCommand{std::nullopt, std::move(problem)};
}

std::string upper_cased(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

}  // namespace

std::optional<std::vector<std::string>> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // A word exists from its first character on, so that "" is a word (an empty one).
  bool in_word = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) return std::nullopt;
  if (in_word) words.push_back(std::move(word));
  return words;
}

ParsedCommand parse_copy_command(std::string_view text) {
  std::optional<std::vector<std::string>> words = split_words(text);
  if (!words) return refused("Missing closing double quote in the command");
  if (words->empty()) return refused("No command given");
  if (upper_cased(words->front()) != "COPY") return refused("Unknown command - " + words->front());
  if (words->size() != 3) return refused("The copy command needs a source and a destination name");
  if ((*words)[1].empty() || (*words)[2].empty()) return refused("A file name cannot be empty");
  return ParsedCommand{CopyCommand{(*words)[1], (*words)[2]}, ""};
}

ParsedCommand parse_arguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 2 || upper_cased(arguments[0]) != "/C")
    return refused("Usage: tkcmd /C \"copy <source> <destination>\"");
  return parse_copy_command(arguments[1]);
}

}  // namespace tk::tkcmd
