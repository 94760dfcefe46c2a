// tkdkseal's commands: the table, the reading of the command line, and each command over the
// player's state file, which is always saved before a block it made is shown.

#include "sealer/sealer.h"

#include <optional>

#include "common/arguments.h"
#include "common/console/answer.h"
#include "common/console/text_file.h"
#include "common/deck/catalogue.h"
#include "common/deck/deck_file.h"
#include "common/deck/file_bytes.h"
#include "common/deck/shuffle.h"
#include "common/error.h"
#include "common/platform/file_replace.h"
#include "common/platform/files.h"
#include "sealer/exchange.h"
#include "sealer/joint_seed.h"

namespace tk::sealer {

namespace {

constexpr std::string_view kProgram = "tkdkseal";
constexpr std::string_view kStandardStream = "-";
constexpr std::string_view kTemporaryPrefix = ".tkseal-";
// Report lines are wrapped to fit this width, as in a mail or a manual page.
constexpr std::size_t kReportWidth = 72;
// A mail is text of some kilobytes; a sealed game's largest, with slot proofs, some megabytes.
constexpr std::uint64_t kLargestMail = 64u << 20;

SealerRun command_new(const Invocation& invocation);
SealerRun command_seed(const Invocation& invocation);
SealerRun command_read(const Invocation& invocation);
SealerRun command_resend(const Invocation& invocation);
SealerRun command_show(const Invocation& invocation);

std::string usage_lines() {
  std::string text;
  bool first = true;
  for (const CommandEntry& command : commands()) {
    text += first ? "Usage: " : "   or: ";
    text += std::string(kProgram) + " " + std::string(command.name) + " " +
            std::string(command.arguments) + "\n";
    first = false;
  }
  return text + "   or: " + std::string(kProgram) + " --help | --version\n";
}

// `line` broken at blanks into lines of at most kReportWidth columns (a longer word stands
// alone), the lines after the first indented by two blanks.
std::string wrapped_line(std::string_view line) {
  if (line.size() <= kReportWidth) return std::string(line);
  std::string out;
  std::size_t column = 0;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t space = line.find(' ', at);
    std::string_view word = line.substr(at, space == std::string_view::npos ? space : space - at);
    if (column > 2 && column + 1 + word.size() > kReportWidth) {
      out += "\n  ";
      column = 2;
    } else if (!out.empty()) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    at = space == std::string_view::npos ? line.size() : space + 1;
  }
  return out;
}

// Every line of a report wrapped; a block's lines are never as wide.
std::string wrapped(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    out += wrapped_line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    out += '\n';
    text.remove_prefix(end + 1);
  }
  return out;
}

SealerRun usage_error(const std::string& problem) {
  SealerRun run;
  run.error_output = std::string(kProgram) + ": " + problem + "\n" + usage_lines() +
                     "More: " + std::string(kProgram) + " --help\n";
  run.status = kCannotDo;
  return run;
}

SealerRun cannot_do(const std::string& text) {
  SealerRun run;
  run.output = text;
  run.status = kCannotDo;
  return run;
}

std::string file_problem(const std::string& path, const std::string& doing, const Error& error) {
  return path + " cannot be " + doing + ": " + error_message(error.code()) + ". " +
         error_words(error) + "\n";
}

std::string player_name(char letter) {
  return std::string("player ") + letter;
}

std::string block_name(const Block& block) {
  return std::string(type_name(block.type)) + ", block " + std::to_string(block.seq) + " of " +
         player_name(block.player);
}

// The state of the game of `deck`, or the report of why it cannot be had.
std::optional<PlayerState> load(const std::string& deck, SealerRun& failure) {
  const std::string path = state_path(deck);
  try {
    std::optional<PlayerState> state = load_state(path);
    if (!state) {
      failure = cannot_do(path + " is not a state file of " + std::string(kProgram) +
                          ", or it was damaged; it is left as it is.\n");
    }
    return state;
  } catch (const Error& error) {
    std::string text = file_problem(path, "read", error);
    if (platform::is_missing_file(error)) {
      text +=
          "A game's state is made with: " + std::string(kProgram) + " new " + deck + " A (or B)\n";
    }
    failure = cannot_do(text);
    return std::nullopt;
  }
}

// Saves the state; the report of a failure, or nothing.
std::optional<SealerRun> save(const std::string& deck, const PlayerState& state, bool fresh,
                              const std::string& what_is_kept) {
  const std::string path = state_path(deck);
  try {
    save_state(path, state, fresh);
    return std::nullopt;
  } catch (const Error& error) {
    return cannot_do(file_problem(path, "written", error) + what_is_kept);
  }
}

// A block's file must be new: refused before anything changes.
std::optional<SealerRun> refuse_existing_out(const std::string& out) {
  if (out == kStandardStream || !platform::find_link_status(out)) return std::nullopt;
  return cannot_do(out + " exists already: a block is written only to a new file.\n");
}

// Writes `text` to the new file `out`, whole or not at all; "-" puts it in the run's output and
// the report on standard error.
void write_out(const std::string& out, const std::string& text, SealerRun& run) {
  if (out == kStandardStream) {
    run.error_output += run.output;
    run.output = text;
    return;
  }
  make_new_file(out, kTemporaryPrefix, [&text](const std::string& path, bool /*in_place*/) {
    platform::File file = platform::open_file(path, platform::OpenFor::kWritingEmptied);
    platform::write_all(file, text);
    file.close();
  });
  if (!file_holds(out, text)) throw Error(kDeviceIoError);
}

// The generator's deck file for the seed number `number`, named as the last part of `deck`.
std::string deck_bytes(const std::string& deck, double seed,
                       const std::array<int, kCardCount>& positions) {
  std::string text;
  const std::string name = platform::last_part(deck);
  for (int index = 0; index < kDeckFileLines; ++index) {
    text += deck_file_line(index, name, seed, positions, catalogue());
    text += "\r\n";
  }
  return text;
}

// Writes DECK, the generator's deck of the seed number; the report, and kCannotDo in `status`
// when it could not be written.
std::string write_deck(const std::string& deck, const std::string& number, int& status) {
  const double seed = recorded_seed(parse_number_answer(number).value);
  const std::array<int, kCardCount> positions = position_numbers(shuffled_deck(seed));
  const std::string bytes = deck_bytes(deck, seed, positions);
  const std::string name = platform::last_part(deck);
  const std::string made_by =
      "the deck of the number " + number + " and the name " + name + ", as tkdkgen makes it";
  try {
    if (platform::find_link_status(deck)) {
      if (file_holds(deck, bytes)) return deck + " holds " + made_by + ".\n";
      status = kCannotDo;
      return deck + " exists and is left as it is: it is not " + made_by +
             ". Move it away and run " + std::string(kProgram) + " show " + deck +
             " to write the deck file.\n";
    }
    TextFiles files;
    write_deck_file(files, deck, seed, positions, catalogue());
    files.close_all();
  } catch (const Error& error) {
    status = kCannotDo;
    return file_problem(deck, "written", error);
  }
  if (!file_holds(deck, bytes)) {
    status = kCannotDo;
    return deck + " was written but does not hold " + made_by + ".\n";
  }
  return deck + " is written: " + made_by + ".\n";
}

// The seed number and the deck file, once the player knows the number.
std::string number_report(const std::string& deck, const PlayerState& state, int& status) {
  std::optional<std::string> number = known_seed_number(state);
  if (!number) return {};
  return "The seed number for the generator: " + *number + "\n" + write_deck(deck, *number, status);
}

std::string seed_command(const std::string& deck) {
  return std::string(kProgram) + " seed " + deck + " OUT";
}

// What the player does next, in a line.
std::string next_step(const std::string& deck, const PlayerState& state) {
  const char other = other_letter(state.letter);
  if (state.dispute != Code::kNone) {
    return "The exchange has ended without a seed number (" +
           std::string(code_name(state.dispute)) + "): agree with " + player_name(other) +
           " on what to do; a new joint seed needs a new game.\n";
  }
  if (std::optional<BlockType> type = next_joint_block(state)) {
    return "Next: " + seed_command(deck) + " writes your " + std::string(type_name(*type)) +
           " to the new file OUT; mail it to " + player_name(other) + ".\n";
  }
  if (known_seed_number(state)) {
    if (state.letter == 'A' && state.sent.size() < 2) return {};
    return "The joint seed is done: play with the deck file " + deck + " as usual.\n";
  }
  if (state.letter == 'B' && state.kind == Kind::kNone) {
    return "Next: " + std::string(kProgram) + " read " + deck +
           " MAIL reads the COMMIT of player A from his mail.\n";
  }
  const std::string wanted = state.letter == 'A' ? "ANSWER" : "REVEAL";
  return "Next: wait for the " + wanted + " of " + player_name(other) + ", then " +
         std::string(kProgram) + " read " + deck + " MAIL.\n";
}

// ---- The commands ----

SealerRun command_new(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  const std::string& letter = invocation.arguments[1];
  if (letter != "A" && letter != "B") return usage_error("the player is A or B, not " + letter);
  const std::string path = state_path(deck);
  if (platform::find_link_status(path)) {
    return cannot_do(path +
                     " exists already: a game's state is never made again, since a new seed"
                     " would give blocks that the other player cannot take.\n");
  }
  if (platform::find_link_status(deck)) {
    return cannot_do(deck +
                     " exists already: the exchange ends in a new deck file of that name;"
                     " name one that does not exist yet.\n");
  }
  PlayerState state;
  state.letter = letter.front();
  // A seed whose scalar is 0 can make no block: another is drawn (never seen in practice).
  while (true) {
    Bytes fresh = random_bytes(state.seed.bytes.size());
    std::copy(fresh.begin(), fresh.end(), state.seed.bytes.begin());
    wipe(fresh);
    Bytes derived = derive_key(state.seed.bytes, kSubkeyScalar, 64);
    Bytes64 wide;
    std::copy(derived.begin(), derived.end(), wide.begin());
    Bytes32 scalar = scalar_from_hash(wide);
    bool usable = scalar != Bytes32{};
    wipe(derived);
    wipe(wide);
    wipe(scalar);
    if (usable) break;
  }
  if (state.letter == 'A') {
    Bytes id = random_bytes(sizeof(GameId));
    GameId game{};
    std::copy(id.begin(), id.end(), game.begin());
    state.game = game;
  }
  if (std::optional<SealerRun> failed = save(deck, state, true, "")) return *failed;
  SealerRun run;
  run.output = path + " is made: you are " + player_name(state.letter) +
               (state.game ? " of the game " + to_hex(*state.game) : std::string()) + ".\n" +
               next_step(deck, state);
  run.status = kDone;
  return run;
}

SealerRun command_seed(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  const std::string& out = invocation.arguments[1];
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  std::optional<BlockType> type = next_joint_block(*state);
  if (!type) {
    SealerRun run;
    run.output = "There is no joint-seed block to send now.\n" + next_step(deck, *state);
    if (!state->sent.empty()) {
      run.output += "Your blocks 1 to " + std::to_string(state->sent.size()) +
                    " are sent; a lost one is written again with " + std::string(kProgram) +
                    " resend " + deck + " SEQ OUT.\n";
    }
    run.status = kRefused;
    return run;
  }
  if (std::optional<SealerRun> refused = refuse_existing_out(out)) return *refused;
  std::string text = send_block(*state, *type, joint_block_body(*state, *type));
  const std::string seq = std::to_string(state->sent.size());
  if (std::optional<SealerRun> failed =
          save(deck, *state, false, "No block was made; nothing has changed.\n")) {
    return *failed;
  }
  SealerRun run;
  run.status = kDone;
  run.output = "Your " + std::string(type_name(*type)) + " is block " + seq + ", kept in " +
               state_path(deck) + ".\n";
  try {
    write_out(out, text, run);
  } catch (const Error& error) {
    run.output += file_problem(out, "written", error) + "Write the block again with " +
                  std::string(kProgram) + " resend " + deck + " " + seq + " OUT.\n";
    run.status = kCannotDo;
    return run;
  }
  std::string* report = out == kStandardStream ? &run.error_output : &run.output;
  if (out != kStandardStream)
    *report += out + " holds it: mail it to " + player_name(other_letter(state->letter)) + ".\n";
  *report += next_step(deck, *state);
  return run;
}

// The words for a block taken, and what the player learnt from it.
std::string taken_text(const Block& block) {
  switch (block.type) {
    case BlockType::kCommit:
      return "Read " + block_name(block) +
             ": player A is bound to his value, which he reveals"
             " after your ANSWER.\n";
    case BlockType::kAnswer:
      return "Read " + block_name(block) + ": player B's value.\n";
    case BlockType::kReveal:
      return "Read " + block_name(block) + ": it opens player A's COMMIT.\n";
    default:
      return "Read " + block_name(block) + ".\n";
  }
}

std::string refused_text(Code code, const std::string& what, char sender, const std::string& deck) {
  std::string text = std::string(code_name(code)) + ": " + what +
                     " is not read: " + std::string(code_words(code)) + ". Nothing has changed";
  if (code == Code::kPlayer || code == Code::kGame) return text + ".\n";
  return text + "; ask " + player_name(sender) + " to send it again (" + std::string(kProgram) +
         " resend). The blocks after it are read from a later mail with " + std::string(kProgram) +
         " read " + deck + " MAIL.\n";
}

SealerRun command_read(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  const bool knew_number = known_seed_number(*state).has_value();
  const char sender = other_letter(state->letter);
  SealerRun run;
  run.status = kDone;
  bool changed = false;
  bool input_read = false;
  for (std::size_t i = 1; i < invocation.arguments.size() && run.status == kDone; ++i) {
    const std::string& mail_name = invocation.arguments[i];
    std::string mail;
    if (mail_name == kStandardStream) {
      if (input_read) return usage_error("standard input (-) is named twice");
      input_read = true;
      mail = invocation.read_input();
    } else {
      try {
        std::optional<platform::FileStatus> status = platform::status_unless_missing(mail_name);
        if (status && status->kind == platform::FileKind::kRegular && status->size > kLargestMail) {
          return cannot_do(mail_name + " is too large to be a mail of the exchange.\n");
        }
        platform::File file = platform::open_file(mail_name, platform::OpenFor::kReading);
        mail = platform::read_to_end(file);
      } catch (const Error& error) {
        run.output += file_problem(mail_name, "read", error);
        run.status = kCannotDo;
        break;
      }
    }
    for (const MailItem& item : take_mail(*state, mail)) {
      const Block& block = item.block;
      const TakeResult& result = item.result;
      switch (result.outcome) {
        case Outcome::kTaken:
          run.output += taken_text(block);
          changed = true;
          break;
        case Outcome::kCopySkipped:
          run.output += "Skipped block " + std::to_string(block.seq) + " of " +
                        player_name(block.player) + ": a copy of one already read.\n";
          break;
        case Outcome::kOwnSkipped:
          run.output += "Skipped block " + std::to_string(block.seq) + " of " +
                        player_name(block.player) + ": your own, quoted back.\n";
          break;
        case Outcome::kNotRead: {
          // A block whose armour failed is named only as far as it could be read.
          std::string what = result.code == Code::kArmour || result.code == Code::kVersion
                                 ? "a block in " + mail_name
                             : result.code == Code::kCheck
                                 ? "block " + std::to_string(block.seq) + " of " +
                                       player_name(block.player) + " in " + mail_name
                                 : block_name(block);
          run.output += refused_text(result.code, what, sender, deck);
          run.status = kRefused;
          break;
        }
        case Outcome::kDisputed:
          run.output += std::string(code_name(result.code)) + ": " + block_name(block) +
                        " is refused: " + std::string(code_words(result.code)) +
                        ". It is recorded as read, and the game is in dispute.\n";
          run.status = kRefused;
          changed = true;
          break;
        case Outcome::kIgnored:
          run.output += "Read " + block_name(block) +
                        "; the game is in dispute, so its content is not applied.\n";
          changed = true;
          break;
      }
    }
  }
  if (changed) {
    if (std::optional<SealerRun> failed =
            save(deck, *state, false, "Nothing has been read; read the mail again.\n")) {
      return *failed;
    }
  }
  int deck_status = kDone;
  if (!knew_number) run.output += number_report(deck, *state, deck_status);
  if (run.status == kDone) run.status = deck_status;
  run.output += next_step(deck, *state);
  return run;
}

SealerRun command_resend(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  const std::string& range = invocation.arguments[1];
  const std::string& out = invocation.arguments[2];
  std::size_t dash = range.find('-');
  auto seq_of = [](std::string_view text) -> std::optional<std::size_t> {
    if (text.empty() || text.size() > 9 || text.front() == '0') return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
  };
  std::optional<std::size_t> first = seq_of(std::string_view(range).substr(0, dash));
  std::optional<std::size_t> last =
      dash == std::string::npos ? first : seq_of(std::string_view(range).substr(dash + 1));
  if (!first || !last || *last < *first) {
    return usage_error("SEQ is a block number, or two joined by '-' (1-2), not " + range);
  }
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  if (*last > state->sent.size()) {
    return cannot_do(state->sent.empty() ? "You have sent no block yet.\n"
                                         : "You have sent blocks 1 to " +
                                               std::to_string(state->sent.size()) + " only.\n");
  }
  if (std::optional<SealerRun> refused = refuse_existing_out(out)) return *refused;
  std::string text;
  for (std::size_t seq = *first; seq <= *last; ++seq) {
    if (!text.empty()) text += "\n";
    text += state->sent[seq - 1].text;
  }
  SealerRun run;
  run.status = kDone;
  const std::string blocks =
      *first == *last ? "block " + std::to_string(*first)
                      : "blocks " + std::to_string(*first) + " to " + std::to_string(*last);
  run.output = (out == kStandardStream ? "These are your " : out + " holds ") + blocks +
               ", as first sent.\n";
  try {
    write_out(out, text, run);
  } catch (const Error& error) {
    run.output = file_problem(out, "written", error);
    run.status = kCannotDo;
  }
  return run;
}

SealerRun command_show(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  SealerRun run;
  run.status = kDone;
  static constexpr std::array<std::string_view, 3> kKinds = {"no exchange begun yet",
                                                             "a sealed deck", "a joint seed"};
  run.output = state_path(deck) + ": " + player_name(state->letter) + ", " +
               (state->game ? "game " + to_hex(*state->game) : std::string("no game id yet")) +
               ", " + std::string(kKinds[static_cast<std::size_t>(state->kind)]) + ".\n";
  auto list = [](const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text.empty() ? std::string("none") : text;
  };
  std::vector<std::string> sent;
  for (std::size_t i = 0; i < state->sent.size(); ++i) {
    std::vector<ReadItem> items = read_blocks(state->sent[i].text);
    sent.push_back(std::to_string(i + 1) + " " + std::string(type_name(items.front().block.type)));
  }
  run.output += "Blocks sent: " + list(sent) + ".\n";
  run.output += "Blocks read from " + player_name(other_letter(state->letter)) + ": " +
                (state->read_checks.empty() ? std::string("none")
                                            : "1 to " + std::to_string(state->read_checks.size())) +
                ".\n";
  if (state->dispute != Code::kNone) {
    run.output += "In dispute: " + std::string(code_name(state->dispute)) + ", " +
                  std::string(code_words(state->dispute)) + ".\n";
  }
  int deck_status = kDone;
  run.output += number_report(deck, *state, deck_status);
  run.status = deck_status;
  run.output += next_step(deck, *state);
  return run;
}

}  // namespace

const std::vector<CommandEntry>& commands() {
  static const std::vector<CommandEntry> kCommands = {
      {"new", "DECK A|B",
       "makes this player's state DECK.seal for the game whose deck file is DECK", 2, 2,
       command_new},
      {"seed", "DECK OUT",
       "writes this player's next joint-seed block to the new file OUT (- for standard output):"
       " COMMIT for A, ANSWER for B after reading the COMMIT, REVEAL for A after reading the"
       " ANSWER",
       2, 2, command_seed},
      {"read", "DECK MAIL...",
       "reads every block of each mail file (- for standard input) in order, skips what it has"
       " already, and says what it learnt",
       2, 0, command_read},
      {"resend", "DECK SEQ[-SEQ] OUT", "writes the stored blocks SEQ (to SEQ) again to OUT", 3, 3,
       command_resend},
      {"show", "DECK", "says where the game stands", 1, 1, command_show},
  };
  return kCommands;
}

std::string sealer_help() {
  std::string text = usage_lines() + "\n" +
                     "Lets the two players agree by mail on a seed number that neither of them\n"
                     "chooses (the joint seed): A commits to a value, B answers with his, A\n"
                     "reveals his; both then know the number and the deck file DECK, which this\n"
                     "program writes as tkdkgen does.\n\nCommands:\n";
  for (const CommandEntry& command : commands()) {
    std::string line = "  " + std::string(command.name) + " " + std::string(command.arguments);
    text += line + "\n";
    // The summary wrapped under it, as a manual page's paragraph.
    std::string_view words = command.summary;
    std::string row = "      ";
    while (!words.empty()) {
      std::size_t space = words.find(' ');
      std::string_view word = words.substr(0, space);
      if (row.size() > 6 && row.size() + 1 + word.size() > 78) {
        text += row + "\n";
        row = "      ";
      }
      if (row.size() > 6) row += ' ';
      row += word;
      words = space == std::string_view::npos ? std::string_view{} : words.substr(space + 1);
    }
    text += row + "\n";
  }
  text +=
      "\nA refusal names the exchange's error code (E-CHECK and so on) with words.\n"
      "Exit status: 0 when done, 1 when refused by a rule or a check of the exchange,\n"
      "2 when it cannot be done (the usage, a file).\n\n"
      "  -h, --help     show this help and end\n"
      "      --version  show the program's name and version and end\n\n"
      "See tkdkseal(6).\n";
  return text;
}

SealerRun run_sealer(const std::vector<std::string>& arguments,
                     const std::function<std::string()>& read_input) {
  if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
    return {sealer_help(), "", kDone};
  }
  if (!arguments.empty() && arguments[0] == "--version") {
    return {version_text(kProgram), "", kDone};
  }
  if (arguments.empty()) return usage_error("no command named");
  for (const CommandEntry& command : commands()) {
    if (command.name != arguments[0]) continue;
    Invocation invocation{{arguments.begin() + 1, arguments.end()}, read_input};
    std::size_t count = invocation.arguments.size();
    if (count < command.least || (command.most != 0 && count > command.most)) {
      return usage_error(std::string(command.name) + " takes " + std::string(command.arguments));
    }
    SealerRun run;
    try {
      run = command.run(invocation);
    } catch (const Error& error) {
      run = cannot_do(std::string(kProgram) + ": " + error_message(error.code()) + ". " +
                      error_words(error) + "\n");
    }
    run.output = wrapped(run.output);
    run.error_output = wrapped(run.error_output);
    return run;
  }
  return usage_error("unknown command " + arguments[0]);
}

}  // namespace tk::sealer
