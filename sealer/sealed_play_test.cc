// A whole sealed game between two folders through mail files, with the real program on both
// sides; and a cheating writer, which makes from a player's state the blocks a cheat would mail,
// caught by the honest player's program with their codes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/deck/catalogue.h"
#include "sealer/deck_files.h"
#include "sealer/exchange.h"
#include "sealer/sealed_game.h"
#include "sealer/state.h"
#include "tests/run_program.h"

namespace tk::sealer {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

constexpr char kDeck[] = "GAME1.DEK";

class Players : public ::testing::Test {
 protected:
  // Runs tkdkseal in `folder`; the run must end with `status`.
  RunResult seal(const TempFolder& folder, const std::vector<std::string>& arguments,
                 int status = 0) {
    RunOptions options;
    options.arguments = arguments;
    const std::string& program = &folder == &b_ ? b_program_ : a_program_;
    RunResult run = tk::testing::run_program(program, folder.path(), "", options);
    std::string command;
    for (const std::string& argument : arguments) command += " " + argument;
    EXPECT_EQ(run.status, status) << "tkdkseal" << command << "\n"
                                  << run.output << run.error_output;
    return run;
  }

  // The player in `from` makes a move into a mail, which the other player reads.
  std::string move(const TempFolder& from, const std::vector<std::string>& arguments) {
    std::vector<std::string> with_out = arguments;
    with_out.push_back("MAIL");
    with_out.insert(with_out.begin() + 1, kDeck);
    seal(from, with_out);
    std::string mail = from.read("MAIL");
    std::remove(from.file("MAIL").c_str());
    return mail;
  }

  RunResult deliver(const TempFolder& to, const std::string& mail, int status = 0) {
    to.write("MAIL", mail);
    RunResult run = seal(to, {"read", kDeck, "MAIL"}, status);
    std::remove(to.file("MAIL").c_str());
    return run;
  }

  void start() {
    seal(a_, {"new", kDeck, "A"});
    seal(b_, {"new", kDeck, "B"});
    deliver(b_, move(a_, {"shuffle"}));
    deliver(a_, move(b_, {"shuffle"}));
  }

  PlayerState state_of(const TempFolder& folder) {
    std::optional<PlayerState> state = load_state(folder.file(std::string(kDeck) + ".seal"));
    EXPECT_TRUE(state);
    return state.value_or(PlayerState{});
  }

  // The card lines of a deck file.
  static std::vector<std::string> card_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::string line = text.substr(start, end - start);
      if (is_card_line(line)) lines.push_back(line);
    }
    return lines;
  }

  // No file of `folder` holds a card line of `lines`.
  void expect_unknown_in(const TempFolder& folder, const std::vector<std::string>& lines) {
    for (const char* suffix : {"", ".hand", ".seal"}) {
      std::string text = folder.read(std::string(kDeck) + suffix);
      for (const std::string& line : lines) {
        EXPECT_EQ(text.find(line), std::string::npos) << suffix << " holds " << line;
      }
    }
  }

  void expect_same_public_files() { EXPECT_EQ(a_.read(kDeck), b_.read(kDeck)); }

  void whole_game();

  TempFolder a_;
  TempFolder b_;
  // The program each player runs, as run_program names it.
  std::string a_program_ = "tkdkseal";
  std::string b_program_ = "tkdkseal";
};

// The protocol's example game: five cards dealt to each, three revealed, one played from each
// hand, the audits; after each mail both public files are the same, and each hand stays with
// its holder.
void Players::whole_game() {
  start();
  expect_same_public_files();
  std::string mail = move(b_, {"deal", "201-205"});
  mail += "\n" + move(b_, {"reveal", "211-213"});
  mail += "\n" + move(b_, {"prove", "206-210"});
  // A is told what B waits for: the answer to the reveal and the deal of the proved slots.
  std::string told = deliver(a_, mail).output;
  for (std::size_t at; (at = told.find("\n  ")) != std::string::npos;) told.replace(at, 3, " ");
  EXPECT_NE(told.find("Player B revealed 211-213 and waits for your share: tkdkseal reveal "
                      "GAME1.DEK 211-213 OUT.\n"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Player B proved 206-210 for his hand: tkdkseal deal GAME1.DEK 206-210 OUT "
                      "deals them to him.\n"),
            std::string::npos)
      << told;
  mail = move(a_, {"deal", "206-210"});
  mail += "\n" + move(a_, {"reveal", "211-213"});
  deliver(b_, mail);
  expect_same_public_files();
  std::vector<std::string> hand_a = card_lines(a_.read(std::string(kDeck) + ".hand"));
  std::vector<std::string> hand_b = card_lines(b_.read(std::string(kDeck) + ".hand"));
  ASSERT_EQ(hand_a.size(), 5u);
  ASSERT_EQ(hand_b.size(), 5u);
  // Card lines come in card-number order; the positions are the ones dealt.
  auto positions_of = [](std::vector<std::string> lines) {
    for (std::string& line : lines) line = line.substr(0, 3);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(positions_of(hand_a), (std::vector<std::string>{"201", "202", "203", "204", "205"}));
  EXPECT_EQ(positions_of(hand_b), (std::vector<std::string>{"206", "207", "208", "209", "210"}));
  auto line_at = [](const std::vector<std::string>& lines, const std::string& position) {
    for (const std::string& line : lines) {
      if (line.starts_with(position + " ")) return line;
    }
    return std::string();
  };
  expect_unknown_in(b_, hand_a);
  expect_unknown_in(a_, hand_b);
  EXPECT_EQ(card_lines(a_.read(kDeck)).size(), 3u);
  // The viewer reads the hand file as it is; the checker sends the player to tkdkseal.
  std::string view =
      tk::testing::run_program("tkdkview", a_.path(), std::string(kDeck) + ".hand\ns\n202\n\n")
          .output;
  EXPECT_NE(view.find(line_at(hand_a, "202")), std::string::npos) << view;
  RunOptions check;
  check.arguments = {kDeck};
  RunResult checked = tk::testing::run_program("tkdkcheck", a_.path(), "", check);
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.output, std::string(kDeck) +
                                " cannot be checked: it is the deck file of a sealed game, which"
                                " tkdkseal checks (tkdkseal show " +
                                kDeck + ").\n");
  // An edit of the public file is undone at the next write from the state.
  const std::string public_text = a_.read(kDeck);
  a_.write(kDeck, public_text.substr(0, public_text.size() / 2));
  seal(a_, {"show", kDeck});
  EXPECT_EQ(a_.read(kDeck), public_text);
  // The deleter takes the public file as it takes any deck file; the state puts the card back.
  const std::string removed = card_lines(public_text).front();
  RunOptions deleting;
  deleting.unset = {"COMSPEC"};
  RunResult deleted = tk::testing::run_program(
      "tkdkdel", a_.path(), std::string(kDeck) + "\n" + removed.substr(0, 3) + "\ny\nq\n",
      deleting);
  EXPECT_EQ(deleted.status, 0) << deleted.output << deleted.error_output;
  EXPECT_EQ(card_lines(a_.read(kDeck)).size(), 2u);
  EXPECT_EQ(a_.read(kDeck).find(removed), std::string::npos);
  seal(a_, {"show", kDeck});
  EXPECT_EQ(a_.read(kDeck), public_text);
  RunResult shown = seal(b_, {"show", kDeck});
  EXPECT_NE(shown.output.find("Still sealed: 201-205,214-362.\n"), std::string::npos);
  deliver(a_, move(b_, {"play", "207"}));
  deliver(b_, move(a_, {"play", "203"}));
  expect_same_public_files();
  std::vector<std::string> public_lines = card_lines(a_.read(kDeck));
  ASSERT_EQ(public_lines.size(), 5u);
  EXPECT_EQ(card_lines(a_.read(std::string(kDeck) + ".hand")).size(), 4u);
  // The card played is public and the same on both sides.
  EXPECT_NE(std::find(public_lines.begin(), public_lines.end(), line_at(hand_a, "203")),
            public_lines.end());
  EXPECT_NE(std::find(public_lines.begin(), public_lines.end(), line_at(hand_b, "207")),
            public_lines.end());
  EXPECT_EQ(line_at(card_lines(b_.read(std::string(kDeck) + ".hand")), "207"), "");
  RunResult audit_a = deliver(b_, move(a_, {"audit"}));
  EXPECT_NE(audit_a.output.find("the audit passes"), std::string::npos);
  RunResult audit_b = deliver(a_, move(b_, {"audit"}));
  EXPECT_NE(audit_b.output.find("the audit passes"), std::string::npos);
  expect_same_public_files();
  EXPECT_NE(
      seal(a_, {"show", kDeck})
          .output.find("Both audits are read: " + std::string(kDeck) + " holds the whole deck.\n"),
      std::string::npos);
  std::vector<std::string> whole = card_lines(a_.read(kDeck));
  ASSERT_EQ(whole.size(), 162u);
  for (const std::string& line : hand_a) {
    EXPECT_NE(std::find(whole.begin(), whole.end(), line), whole.end()) << line;
  }
  std::string text = a_.read(kDeck);
  EXPECT_NE(text.find("\r\nNumber =      sealed " + to_hex(*state_of(a_).game) + "\r\n"),
            std::string::npos);
}

TEST_F(Players, AWholeGameBetweenTwoFolders) {
  whole_game();
}

// The same with player B on Windows: the Windows build's program under Wine, when
// TK_WINDOWS_BUILD names that build (scripts/windows.sh does).
TEST_F(Players, AWholeGameWithBUnderWine) {
  const char* windows_build = std::getenv("TK_WINDOWS_BUILD");
  if (windows_build == nullptr || *windows_build == '\0') {
    GTEST_SKIP() << "TK_WINDOWS_BUILD names no Windows build folder";
  }
  TempFolder wrapper;
  const std::string build = windows_build;
  wrapper.write("tkdkseal-wine", "#!/bin/sh\nWINEPREFIX='" + build +
                                     "/wine' WINEDEBUG=-all exec wine '" + build +
                                     "/bin/tkdkseal.exe' \"$@\"\n");
  std::filesystem::permissions(wrapper.file("tkdkseal-wine"), std::filesystem::perms::owner_all);
  b_program_ = std::filesystem::relative(
                   wrapper.file("tkdkseal-wine"),
                   std::filesystem::path(tk::testing::program_path("tkdkseal")).parent_path())
                   .string();
  whole_game();
}

TEST_F(Players, MovesTheRulesForbidAreRefusedBeforeAnythingIsWritten) {
  start();
  std::string before = a_.read(std::string(kDeck) + ".seal");
  RunResult refused = seal(a_, {"deal", kDeck, "206", "OUT"}, 1);
  EXPECT_NE(refused.output.find("has not proved its slot"), std::string::npos);
  EXPECT_FALSE(a_.exists("OUT"));
  EXPECT_EQ(a_.read(std::string(kDeck) + ".seal"), before);
  RunResult twice = seal(a_, {"reveal", kDeck, "201-203,202", "OUT"}, 2);
  EXPECT_NE(twice.error_output.find("position 202 is named twice"), std::string::npos);
  EXPECT_FALSE(a_.exists("OUT"));
  seal(a_, {"prove", kDeck, "201", "OUT"}, 1);
  EXPECT_FALSE(a_.exists("OUT"));
}

// The cheat's writer: the next block of the player in `folder`, made from his state changed by
// `cheat` before the body is made, so the block is well formed and its content is not.
std::string forged_block(const PlayerState& honest, BlockType type,
                         const std::function<Bytes(PlayerState&)>& body) {
  PlayerState cheat = honest;
  Bytes made = body(cheat);
  return send_block(cheat, type, std::move(made));
}

TEST_F(Players, TheCheatsOfPlayAreCaughtWithTheirCodes) {
  start();
  deliver(a_, move(b_, {"deal", "201"}));
  const PlayerState b = state_of(b_);
  const std::string a_state = a_.read(std::string(kDeck) + ".seal");
  struct Case {
    const char* what;
    BlockType type;
    std::function<Bytes(PlayerState&)> body;
    const char* code;
  };
  std::vector<Case> cases = {
      {"a share that is no element", BlockType::kShares,
       [](PlayerState& s) {
         Bytes body = make_shares(s, kPurposeReveal, {220});
         body[4] ^= 1;  // the share's first byte: an odd one is never a canonical encoding
         return body;
       },
       "E-POINT"},
      {"a wrong share", BlockType::kShares,
       [](PlayerState& s) {
         Bytes body = make_shares(s, kPurposeReveal, {220, 222});
         std::swap_ranges(body.begin() + 4, body.begin() + 36, body.begin() + 4 + 98);
         return body;
       },
       "E-SHARE-PROOF"},
      {"a share with a changed proof", BlockType::kShares,
       [](PlayerState& s) {
         Bytes body = make_shares(s, kPurposeReveal, {220});
         body[2 + 2 + 32] ^= 1;
         return body;
       },
       "E-SHARE-PROOF"},
      {"a share reused for another position", BlockType::kShares,
       [](PlayerState& s) {
         Bytes body = make_shares(s, kPurposeReveal, {221});
         body[3] = 220 & 0xff;
         return body;
       },
       "E-SHARE-PROOF"},
      {"a share of a position given again", BlockType::kShares,
       [](PlayerState& s) {
         s.positions[0].mine = 0;
         return make_shares(s, kPurposeReveal, {201});
       },
       "E-SHARE-AGAIN"},
      {"a card played that was never dealt", BlockType::kShares,
       [](PlayerState& s) {
         s.positions[29].theirs = kPurposeDeal;
         return make_shares(s, kPurposePlay, {230});
       },
       "E-RULE"},
      {"a key changed at the audit", BlockType::kAudit,
       [](PlayerState& s) {
         Bytes body = make_audit(s);
         body[0] ^= 1;
         return body;
       },
       "E-AUDIT-KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a_.write(std::string(kDeck) + ".seal", a_state);
    RunResult run = deliver(a_, forged_block(b, c.type, c.body), 1);
    EXPECT_NE(run.output.find(std::string(c.code) + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("in dispute"), std::string::npos);
    EXPECT_EQ(state_of(a_).dispute, code_from_name(c.code));
    // In dispute no share is given.
    EXPECT_EQ(seal(a_, {"reveal", kDeck, "240", "OUT"}, 1)
                  .output.find("Refused: the game is in "
                               "dispute"),
              0u);
  }
}

// A SHUFFLE1 that holds a card twice is refused at once, and is itself the evidence.
TEST_F(Players, ACheatingShuffleEndsTheGameBeforeItBegins) {
  seal(a_, {"new", kDeck, "A"});
  seal(b_, {"new", kDeck, "B"});
  std::string cheat = forged_block(state_of(a_), BlockType::kShuffle1, [](PlayerState& s) {
    Bytes body = make_shuffle(s);
    std::copy_n(body.begin() + 32, 32, body.begin() + 64);  // entry 2 made entry 1 again
    return body;
  });
  RunResult run = deliver(b_, cheat, 1);
  EXPECT_EQ(run.output.find("E-DUPLICATE-ENTRY: "), 0u) << run.output;
  EXPECT_NE(run.output.find("is your evidence against player A"), std::string::npos) << run.output;
  EXPECT_EQ(state_of(b_).dispute, Code::kDuplicateEntry);
  EXPECT_EQ(seal(b_, {"shuffle", kDeck, "OUT"}, 1).output.find("Refused: "), 0u);
  EXPECT_FALSE(b_.exists("OUT"));
}

TEST_F(Players, MailFaultsAreFoundAndACopyIsSkipped) {
  start();
  std::string first = move(b_, {"deal", "201"});
  std::string second = move(b_, {"reveal", "211"});
  std::string third = move(b_, {"reveal", "212"});
  // Missing: the third before the second.
  EXPECT_NE(deliver(a_, first + third, 1).output.find("E-GAP: "), std::string::npos);
  std::string state = a_.read(std::string(kDeck) + ".seal");
  // Read once more, the first is a copy and is skipped with the state unchanged.
  RunResult copy = deliver(a_, first);
  EXPECT_NE(copy.output.find("Skipped block 2 of player B: a copy"), std::string::npos);
  EXPECT_EQ(a_.read(std::string(kDeck) + ".seal"), state);
  // Altered on the way.
  std::string altered = second;
  altered[altered.find("Bytes: ") + 20] ^= 1;
  EXPECT_NE(deliver(a_, altered, 1).output.find("E-"), std::string::npos);
  EXPECT_EQ(a_.read(std::string(kDeck) + ".seal"), state);
  // A different block under a number already read: a fork.
  const PlayerState b = state_of(b_);
  PlayerState back = b;
  back.sent.resize(1);
  back.positions[0].mine = 0;
  std::string fork = forged_block(
      back, BlockType::kShares, [](PlayerState& s) { return make_shares(s, kPurposeDeal, {202}); });
  EXPECT_NE(deliver(a_, fork, 1).output.find("E-FORK: "), std::string::npos);
  deliver(a_, second + "\n" + third);
}

}  // namespace
}  // namespace tk::sealer
