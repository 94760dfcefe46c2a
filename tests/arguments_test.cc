// The command line of each of the suite's five programs: --help and -h print the usage, and
// --version the name and the version, on standard output with status 0; a dialogue program
// given anything else warns in one line and then runs exactly as it does without arguments.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk::testing {
namespace {

// The tests compare help texts byte for byte, so the spacing here counts for all five programs.
const std::string kOptions =
    "  -h, --help     show this help and end\n"
    "      --version  show the program's name and version and end\n";

const std::string kDialogue =
    "\nThe dialogue asks for everything, and no other argument is read.\n";

struct HelpCase {
  std::string program;
  std::string help;
};

// This must stay below kOptions and kDialogue: strings at namespace scope are built in the order
// they are defined, and the entries copy both while the list is built.
const std::vector<HelpCase> kHelp = {
    {"tkdkgen",
     "Usage: tkdkgen [--help | --version]\n\n"
     "Shuffles the 162-card Talvek deck from a number that the two players agree on,\n"
     "and writes the deck file that both of them hold.\n" +
         kDialogue + "\n" + kOptions + "\nSee tkdkgen(6).\n"},
    {"tkdkview",
     "Usage: tkdkview [--help | --version]\n\n"
     "Looks cards up in a deck file by position number (201..362) or card number\n"
     "(A1H..A162H), on the screen, into a file, or both.\n" +
         kDialogue + "\n" + kOptions + "\nSee tkdkview(6).\n"},
    {"tkdkdel",
     "Usage: tkdkdel [--help | --version]\n\n"
     "Removes played cards from a deck file, after a backup (zolddeck.bak) and with\n"
     "a log of what it removed (cardnum.del).\n" +
         kDialogue + "\n" + kOptions + "\nSee tkdkdel(6).\n"},
    {"tkcmd",
     "Usage: tkcmd /C \"copy SOURCE DESTINATION\"\n"
     "   or: tkcmd --help | --version\n\n"
     "The Talvek PBEM suite's command interpreter, which tkdkdel runs to copy files.\n"
     "Its one command replaces DESTINATION by a whole new copy of SOURCE.\n\n" +
         kOptions + "\nSee tkcmd(6).\n"},
    {"tkdkcheck",
     "Usage: tkdkcheck DECK\n"
     "   or: tkdkcheck DECK OTHER\n"
     "   or: tkdkcheck --repair [--name NAME] DECK NEW\n"
     "   or: tkdkcheck --help | --version\n\n"
     "Checks that the deck file DECK is exactly the deck that its Number and File\n"
     "Name lines give, less whole card lines, and lists the cards played so far.\n"
     "With OTHER, checks both files and compares them: two players' decks are in\n"
     "step when their numbers, their names and the cards played agree. With\n"
     "--repair, writes to NEW, which must not exist yet, the exact deck less the\n"
     "cards played, when a mail program is all that changed DECK; --name gives\n"
     "the name to write where a mail program changed the recorded one.\n\n"
     "Exit status: 0 when the deck passes (or NEW is written), 1 when it differs\n"
     "(or the repair is refused), 2 when it cannot be checked.\n\n" +
         kOptions + "\nSee tkdkcheck(6).\n"},
};

RunResult run_with(const std::string& program, const std::vector<std::string>& arguments,
                   const TempFolder& folder, const std::string& input = "") {
  RunOptions options;
  options.arguments = arguments;
  // Without COMSPEC the deleter runs the real tkcmd beside it, whatever interpreter the tester's
  // environment names.
  options.unset = {"COMSPEC"};
  return run_program(program, folder.path(), input, options);
}

TEST(Arguments, HelpAndVersionOfEveryProgram) {
  for (const HelpCase& c : kHelp) {
    // A new folder for each program makes the check for GAME1.DEK at the end speak of that program
    // alone.
    TempFolder folder;
    // The options are taken before anything else: no dialogue starts, no file is touched.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--help", "--version"}}) {
      // The input is a whole tkdkgen dialogue: if an option failed to stop the program, the
      // generator would write GAME1.DEK and the last check would see it. The pair of options
      // expects the help text alone, so --version after --help adds nothing.
      RunResult help = run_with(c.program, arguments, folder, "1\nGAME1.DEK\n");
      EXPECT_EQ(help.output, c.help) << c.program << " " << arguments.front();
      EXPECT_EQ(help.error_output, "") << c.program;
      EXPECT_EQ(help.status, 0) << c.program;
    }
    RunResult version = run_with(c.program, {"--version"}, folder, "1\nGAME1.DEK\n");
    EXPECT_EQ(version.output, c.program + " (Talvek PBEM suite) " TK_SUITE_VERSION "\n");
    EXPECT_EQ(version.error_output, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_FALSE(folder.exists("GAME1.DEK")) << c.program;
  }
}

// A script that passes arguments to a dialogue program today keeps getting the same dialogue.
TEST(Arguments, DialogueProgramsWarnOnceAndRunAsWithoutArguments) {
  struct Case {
    std::string program;
    std::string input;
  };
  for (const Case& c : std::vector<Case>{{"tkdkgen", "1\nGAME1.DEK\n"},
                                         {"tkdkview", "GAME1.DEK\ns\n201\n\n"},
                                         {"tkdkdel", "GAME1.DEK\n201\ny\nq\n"}}) {
    // The two runs need a folder each because the deleter changes its deck: in a shared one, the
    // second run would look for card 201 after the first had removed it, and the transcripts would
    // differ.
    TempFolder plain, given;
    // The viewer and the deleter need a deck to open. The generator must not find one, or it would
    // ask whether to overwrite it, a question that its input does not answer.
    if (c.program != "tkdkgen") {
      for (const TempFolder* folder : {&plain, &given}) {
        ASSERT_EQ(run_program("tkdkgen", folder->path(), "1\nGAME1.DEK\n").status, 0);
      }
    }
    RunResult without = run_with(c.program, {}, plain, c.input);
    // A file name, the usual end-of-options mark and an unknown option: three kinds of argument,
    // for which one warning is expected.
    RunResult with = run_with(c.program, {"GAME1.DEK", "--", "-x"}, given, c.input);
    // Comparing the whole of standard error, not searching it, is what proves that the warning
    // comes once and that nothing follows it.
    EXPECT_EQ(with.error_output, c.program +
                                     ": the dialogue asks for everything, and no other argument"
                                     " is read (" +
                                     c.program + " --help tells more)\n");
    EXPECT_EQ(without.error_output, "");
    // Equal output also shows that the warning stays off standard output, where a script may be
    // reading the dialogue.
    EXPECT_EQ(with.output, without.output) << c.program;
    EXPECT_EQ(with.status, without.status) << c.program;
    // For the deleter this compares two decks that have both been through the same deletion; for
    // the generator, two new decks made from the number 1.
    EXPECT_EQ(given.read("GAME1.DEK"), plain.read("GAME1.DEK")) << c.program;
  }
}

// tkcmd reads only its first argument as an option: a command text is never one.
TEST(Arguments, TkcmdTakesOptionsOnlyInThePlaceOfSlashC) {
  TempFolder folder;
  folder.write("a.txt", "bytes\n");
  // Here --help is part of the command text, so it is the name of the destination file, and the
  // copy must create a file called that.
  RunResult copied = run_with("tkcmd", {"/C", "copy a.txt --help"}, folder);
  EXPECT_EQ(copied.output, "1 file copied.\n");
  EXPECT_EQ(copied.status, 0);
  EXPECT_EQ(folder.read("--help"), "bytes\n");
  // As the second argument, --version is read as a command. It is not a copy, so tkcmd refuses it
  // with status 5 and prints no version.
  RunResult refused = run_with("tkcmd", {"/C", "--version"}, folder);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.status, 5);
}

}  // namespace
}  // namespace tk::testing
