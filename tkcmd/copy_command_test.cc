// tkcmd's command texts: the words split at blanks outside quotes, the copy accepted in any letter
// case with two names, every other text refused, and the "/C" command line.

#include "tkcmd/copy_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tk::tkcmd {
namespace {

// The whole result as one line: the two names in brackets, or the refusal's message.
std::string describe(const ParsedCommand& parsed) {
  // The problem is read only when there is no command. The "refused: " prefix keeps a refusal from
  // ever comparing equal to an accepted copy.
  if (!parsed.command) return "refused: " + parsed.problem;
  // The brackets mark where each name starts and ends, so a blank kept or lost at its edge changes
  // the string.
  return "copy [" + parsed.command->source + "] [" + parsed.command->destination + "]";
}

TEST(ParseCopyCommand, SplitsAtBlanksOutsideQuotesAndRefusesAllButCopyWithTwoNames) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Quotes group characters without ending a word, so a"  "b is the single name with two blanks
  // inside, and a tab does not split. The rows also fix which refusal wins: with three words the
  // count is refused before the empty third name is looked at, and a quoted empty first word is an
  // unknown command, while blank text is no command at all.
  const Case cases[] = {
      {"copy a b", "copy [a] [b]"},
      {"COPY a b", "copy [a] [b]"},
      {"Copy a b", "copy [a] [b]"},
      {"cOpY a b", "copy [a] [b]"},
      {"   copy    a     b   ", "copy [a] [b]"},
      {"copy DECK.DEK zolddeck.bak", "copy [DECK.DEK] [zolddeck.bak]"},
      {"copy \"my deck.dek\" zolddeck.bak", "copy [my deck.dek] [zolddeck.bak]"},
      {"copy #Ztktemp.xxx \"my  deck.dek\"", "copy [#Ztktemp.xxx] [my  deck.dek]"},
      {"copy \"a\"b c", "copy [ab] [c]"},
      {"copy a\"  \"b c", "copy [a  b] [c]"},
      {"\"copy\" a b", "copy [a] [b]"},
      {"copy a\tb c", "copy [a\tb] [c]"},
      {"copy ./x/a /tmp/b", "copy [./x/a] [/tmp/b]"},
      {"copy a", "refused: The copy command needs a source and a destination name"},
      {"copy", "refused: The copy command needs a source and a destination name"},
      {"copy a b c", "refused: The copy command needs a source and a destination name"},
      {"copy \"a\" \"b\" \"\"", "refused: The copy command needs a source and a destination name"},
      {"copy \"\" b", "refused: A file name cannot be empty"},
      {"copy a \"\"", "refused: A file name cannot be empty"},
      {"", "refused: No command given"},
      {"    ", "refused: No command given"},
      {"del a b", "refused: Unknown command - del"},
      {"xcopy a b", "refused: Unknown command - xcopy"},
      {"copy/y a b", "refused: Unknown command - copy/y"},
      {"\"\" a b", "refused: Unknown command - "},
      {"copy \"a b", "refused: Missing closing double quote in the command"},
      {"copy a b\"", "refused: Missing closing double quote in the command"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(parse_copy_command(c.text)), c.expected) << "text [" << c.text << "]";
}

// An accepted argument list must give the same result as its text alone, so "move a b" after /C is
// refused with the command's own message, not the usage.
TEST(ParseArguments, TakesSlashCAndTheWholeCommandTextAsOneArgument) {
  // Shared by the rows with a wrong switch and those with a wrong number of arguments.
  const std::string usage = "refused: Usage: tkcmd /C \"copy <source> <destination>\"";
  struct Case {
    // The program's own name is left out, so the switch is the first element.
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {{"/C", "copy a b"}, "copy [a] [b]"},
      {{"/c", "copy \"a b\" c"}, "copy [a b] [c]"},
      {{"/C", "move a b"}, "refused: Unknown command - move"},
      {{}, usage},
      {{"/C"}, usage},
      {{"/C", "copy a b", "extra"}, usage},
      {{"/C", "copy", "a", "b"}, usage},
      {{"/K", "copy a b"}, usage},
      {{"-C", "copy a b"}, usage},
      {{"copy a b"}, usage},
  };
  for (const Case& c : cases) {
    // Four separate words show as [/C][copy][a][b], one whole text as [/C][copy a b].
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    EXPECT_EQ(describe(parse_arguments(c.arguments)), c.expected) << "arguments " << shown;
  }
}

}  // namespace
}  // namespace tk::tkcmd
