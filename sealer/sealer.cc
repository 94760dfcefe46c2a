// tkdkseal's commands: the table, the reading of the command line, and each command over the
// player's state file, which is always saved before a block it made is shown.

#include "sealer/sealer.h"

#include <algorithm>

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
#include "sealer/deck_files.h"
#include "sealer/exchange.h"
#include "sealer/joint_seed.h"
#include "sealer/sealed_game.h"

namespace tk::sealer {

namespace {

constexpr std::string_view kProgram = "tkdkseal";
// As OUT the dash stands for standard output, as a MAIL name for standard input. A file that is
// really called "-" can therefore be named only with a path, such as "./-".
constexpr std::string_view kStandardStream = "-";
// Report lines are wrapped to fit this width, as in a mail or a manual page.
constexpr std::size_t kReportWidth = 72;
// A mail is text of some kilobytes; a sealed game's largest, with slot proofs, some megabytes.
constexpr std::uint64_t kLargestMail = 64u << 20;

// These four are defined further down with the rest of the sealed game. next_step, command_read
// and command_show call them earlier, so they are declared here.
std::string sealed_next_step(const std::string& deck, const PlayerState& state);
std::string sealed_taken_text(const Block& block, const PlayerState& state);
std::string sealed_listing(const std::string& deck, const PlayerState& state);
std::string sealed_files_report(const std::string& deck, const PlayerState& state, int& status);

// Builds the usage from the command table, so a new table entry appears here without further work.
// "Usage: " and "   or: " are both seven characters wide, which keeps the program names in one
// column.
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
  // A line that fits is returned untouched, with its own blanks. Widths are counted in bytes, so a
  // path with multi-byte characters is broken a little earlier than its look on the screen would
  // ask.
  if (line.size() <= kReportWidth) return std::string(line);
  std::string out;
  std::size_t column = 0;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t space = line.find(' ', at);
    // For the last word there is no blank, and npos as the length makes substr take the rest of
    // the line.
    std::string_view word = line.substr(at, space == std::string_view::npos ? space : space - at);
    // The test column > 2 keeps a line from being broken while it holds nothing but its indent, so
    // a very long word does not leave an empty line before it. With column 70, a word of one
    // letter still fits (70 + 1 + 1 = 72) and a word of two goes to the next line.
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
  // Works piece by piece between newlines, and puts back each newline it found. A last piece
  // without one stays without one, so the text's ending is kept.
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

// The one kind of report that goes wholly to standard error, leaving the output empty. It shares
// the status kCannotDo with cannot_do, whose text goes to the output instead.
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
    // Two failures are kept apart: load_state gives an empty result for a file whose content it
    // does not accept, and throws for a file that cannot be read. Both fill `failure`, so a caller
    // that gets nothing back can return `failure` at once.
    std::optional<PlayerState> state = load_state(path);
    if (!state) {
      failure = cannot_do(path + " is not a state file of " + std::string(kProgram) +
                          ", or it was damaged; it is left as it is.\n");
    }
    return state;
  } catch (const Error& error) {
    std::string text = file_problem(path, "read", error);
    // Only a missing file gets the hint to run "new". For other read errors the state may well
    // exist, and command_new would refuse to make it again.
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
  // Callers save after changing the state in memory and before they show anything that depends on
  // the change. On failure they return this report in place of their own, and `what_is_kept` ends
  // it with what still holds for the player. `fresh` is true just for command_new, which makes the
  // state.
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
  // Callers ask this before send_block, so a name already in use does not cost the player a block
  // number. The dash names no file and passes.
  if (out == kStandardStream || !platform::find_link_status(out)) return std::nullopt;
  return cannot_do(out + " exists already: a block is written only to a new file.\n");
}

// Writes `text` to the new file `out`, whole or not at all; "-" puts it in the run's output and
// the report on standard error.
void write_out(const std::string& out, const std::string& text, SealerRun& run) {
  // The report has to be moved before the output is overwritten. Afterwards standard output
  // carries the block alone, so it can be piped into a mail program, while the player still sees
  // the report on standard error.
  if (out == kStandardStream) {
    run.error_output += run.output;
    run.output = text;
    return;
  }
  make_new_file(out, kTemporaryPrefix, [&text](const std::string& path, bool /*in_place*/) {
    // The text goes to the path that make_new_file hands over, which need not be `out` itself. The
    // file is closed here, before make_new_file goes on with it.
    platform::File file = platform::open_file(path, platform::OpenFor::kWritingEmptied);
    platform::write_all(file, text);
    file.close();
  });
  // The file is read back and compared. A mismatch is thrown as an Error so that the callers'
  // handlers treat it like any other failed write.
  if (!file_holds(out, text)) throw Error(kDeviceIoError);
}

// The generator's deck file for the seed number `number`, named as the last part of `deck`.
std::string deck_bytes(const std::string& deck, double seed,
                       const std::array<int, kCardCount>& positions) {
  // Gives the exact bytes that the deck file must hold, each line ended by CR LF. write_deck
  // compares the file on disk with them, both to recognise a deck that is there already and to
  // check one it has just written, so this text and that of write_deck_file must agree byte for
  // byte.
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
  // The shuffle and the lines of the file both start from this one value, read from the number's
  // text. Taking the seed from elsewhere for one of them would give a file whose stated seed does
  // not match its cards.
  const double seed = recorded_seed(parse_number_answer(number).value);
  const std::array<int, kCardCount> positions = position_numbers(shuffled_deck(seed));
  const std::string bytes = deck_bytes(deck, seed, positions);
  const std::string name = platform::last_part(deck);
  const std::string made_by =
      "the deck of the number " + number + " and the name " + name + ", as tkdkgen makes it";
  try {
    // An existing file is compared and not overwritten. If it holds the expected bytes the call
    // succeeds without writing, so "show" can be run again and again. If it differs, it is left
    // alone and the status becomes kCannotDo.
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
  // A write that raised no error is still not taken as proof: the file is read back, and a
  // difference is reported as a failure.
  if (!file_holds(deck, bytes)) {
    status = kCannotDo;
    return deck + " was written but does not hold " + made_by + ".\n";
  }
  return deck + " is written: " + made_by + ".\n";
}

// The seed number and the deck file, once the player knows the number.
std::string number_report(const std::string& deck, const PlayerState& state, int& status) {
  // Returns an empty text while the number is unknown, so callers can append the result without
  // asking first. `status` is touched on failure alone; the caller sets it to kDone beforehand.
  std::optional<std::string> number = known_seed_number(state);
  if (!number) return {};
  return "The seed number for the generator: " + *number + "\n" + write_deck(deck, *number, status);
}

std::string seed_command(const std::string& deck) {
  return std::string(kProgram) + " seed " + deck + " OUT";
}

// What the player does next, in a line.
std::string next_step(const std::string& deck, const PlayerState& state) {
  // The order of the tests matters. A sealed game has its own rules and leaves first, and a
  // dispute is looked at before any block is proposed, so that a player in dispute is not told to
  // go on with the exchange.
  const char other = other_letter(state.letter);
  if (state.kind == Kind::kSealed) return sealed_next_step(deck, state);
  if (state.dispute != Code::kNone && state.kind == Kind::kNone) {
    // A first block refused for its content: a sealed game's SHUFFLE1, which is itself the
    // evidence, since nothing of it was taken.
    return "The game has ended before it began (" + std::string(code_name(state.dispute)) +
           "): the refused block, kept as read, is your evidence against " + player_name(other) +
           "; a new game needs a new state.\n";
  }
  // With sealed games and disputes before the start already handled above, this is a dispute
  // within a joint-seed exchange.
  if (state.dispute != Code::kNone) {
    return "The exchange has ended without a seed number (" +
           std::string(code_name(state.dispute)) + "): agree with " + player_name(other) +
           " on what to do; a new joint seed needs a new game.\n";
  }
  if (std::optional<BlockType> type = next_joint_block(state)) {
    std::string sealed_start;
    // Until an exchange has begun the state can still become either kind, so the first joint-seed
    // block and the sealed game's shuffle are both offered. Once the kind is set, the second offer
    // is left out.
    if (state.kind == Kind::kNone) {
      sealed_start = "For a sealed game instead: " + std::string(kProgram) + " shuffle " + deck +
                     " OUT writes your SHUFFLE1.\n";
    }
    return "Next: " + seed_command(deck) + " writes your " + std::string(type_name(*type)) +
           " to the new file OUT; mail it to " + player_name(other) + ".\n" + sealed_start;
  }
  if (known_seed_number(state)) {
    // Player A's part takes two blocks, COMMIT and REVEAL. With fewer sent, the joint seed is not
    // called done even if A knows the number, since B still needs the REVEAL.
    if (state.letter == 'A' && state.sent.size() < 2) return {};
    return "The joint seed is done: play with the deck file " + deck + " as usual.\n";
  }
  if (state.letter == 'B' && state.kind == Kind::kNone) {
    return "Next: " + std::string(kProgram) + " read " + deck +
           " MAIL reads the COMMIT (or, for a sealed game, the SHUFFLE1) of player A"
           " from his mail.\n";
  }
  // What is left is waiting. B before his first read was answered just above, so a B who arrives
  // here is past the COMMIT and waits for the REVEAL, while A waits for the ANSWER.
  const std::string wanted = state.letter == 'A' ? "ANSWER" : "REVEAL";
  return "Next: wait for the " + wanted + " of " + player_name(other) + ", then " +
         std::string(kProgram) + " read " + deck + " MAIL.\n";
}

// ---- The commands ----

SealerRun command_new(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  const std::string& letter = invocation.arguments[1];
  // The comparison is with the whole argument, so "a" or "AB" is refused and letter.front() below
  // is sure to be A or B.
  if (letter != "A" && letter != "B") return usage_error("the player is A or B, not " + letter);
  const std::string path = state_path(deck);
  if (platform::find_link_status(path)) {
    return cannot_do(path +
                     " exists already: a game's state is never made again, since a new seed"
                     " would give blocks that the other player cannot take.\n");
  }
  // The deck file is written much later, by write_deck, which does not replace a file with other
  // content. Refusing the name now spares the players an exchange that would end with nowhere to
  // put its deck.
  if (platform::find_link_status(deck)) {
    return cannot_do(deck +
                     " exists already: the exchange ends in a new deck file of that name;"
                     " name one that does not exist yet.\n");
  }
  PlayerState state;
  state.letter = letter.front();
  // A seed whose scalar is 0 can make no block: another is drawn (never seen in practice).
  do {
    // Each draw is copied into the state and the temporary buffer is wiped straight away, also for
    // a seed that the loop then rejects, so the secret is not left behind in that buffer.
    Bytes fresh = random_bytes(state.seed.bytes.size());
    std::copy(fresh.begin(), fresh.end(), state.seed.bytes.begin());
    wipe(fresh);
  } while (!seed_usable(state.seed.bytes));
  // Only player A draws the game id. B's state is saved without one, which is why the report here
  // and in command_show tests `game` before printing it.
  if (state.letter == 'A') {
    // A game id whose card points are not 162 distinct elements would serve no sealed game:
    // another is drawn (never seen in practice either).
    GameId game{};
    do {
      Bytes id = random_bytes(sizeof(GameId));
      std::copy(id.begin(), id.end(), game.begin());
    } while (!card_points_usable(card_points(game)));
    state.game = game;
  }
  // Saved as a fresh state, and before the report says that it is made. Nothing existed before, so
  // a failure has nothing further to add.
  if (std::optional<SealerRun> failed = save(deck, state, true, "")) return *failed;
  SealerRun run;
  run.output = path + " is made: you are " + player_name(state.letter) +
               (state.game ? " of the game " + to_hex(*state.game) : std::string()) + ".\n" +
               next_step(deck, state);
  run.status = kDone;
  return run;
}

// Writes the block `text`, already kept in the state as block `seq`, to OUT and says what the
// player does next; a block that could not be written is told with the resend that writes it
// again, and the run can no longer be done (false).
bool hand_over_block(const std::string& deck, const std::string& out, const std::string& text,
                     const std::string& seq, const PlayerState& state, SealerRun& run) {
  // The state already holds the block when this runs, so a failed write loses nothing: the block
  // keeps its number and "resend" writes the same text again. Calling "seed" or a move command
  // again would instead ask for the next block.
  try {
    write_out(out, text, run);
  } catch (const Error& error) {
    run.output += file_problem(out, "written", error) + "Write the block again with " +
                  std::string(kProgram) + " resend " + deck + " " + seq + " OUT.\n";
    run.status = kCannotDo;
    return false;
  }
  // With "-" write_out has moved the report to standard error, so the rest of it must follow
  // there. Adding it to the output would put it behind the block's text.
  std::string* report = out == kStandardStream ? &run.error_output : &run.output;
  if (out != kStandardStream) {
    *report += out + " holds it: mail it to " + player_name(other_letter(state.letter)) + ".\n";
  }
  *report += next_step(deck, state);
  return true;
}

// Loads the state, makes the one block that is due, saves, and then shows it. The player does not
// choose the type: next_joint_block derives it from the state, so the same command gives A his
// COMMIT first and later his REVEAL.
SealerRun command_seed(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  const std::string& out = invocation.arguments[1];
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  std::optional<BlockType> type = next_joint_block(*state);
  // Having no block due is a matter of the exchange's rules, not of a file or the usage, so the
  // status is kRefused. If blocks were sent before, the player may be looking for a lost one, and
  // is pointed to "resend".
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
  // send_block adds the block to `sent`, so the new size is the block's number: with one block
  // sent before, this one is 2. Reading the size before the call would give the number of the
  // previous block.
  std::string text = send_block(*state, *type, joint_block_body(*state, *type));
  const std::string seq = std::to_string(state->sent.size());
  // On failure the changed state exists in memory alone and is dropped on return, and the block's
  // text is not shown. The file still describes the earlier state, so the command can be run
  // again.
  if (std::optional<SealerRun> failed =
          save(deck, *state, false, "No block was made; nothing has changed.\n")) {
    return *failed;
  }
  SealerRun run;
  run.status = kDone;
  run.output = "Your " + std::string(type_name(*type)) + " is block " + seq + ", kept in " +
               state_path(deck) + ".\n";
  hand_over_block(deck, out, text, seq, *state, run);
  return run;
}

// The words for a block taken, and what the player learnt from it.
std::string taken_text(const Block& block) {
  // Covers the joint-seed blocks; command_read uses sealed_taken_text once the state is of the
  // sealed kind.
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
  // A block for another player or another game would be just as wrong when sent again, so the
  // advice to ask for a resend is left out for these two codes.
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
  // Noted before any mail is read. Comparing with the state afterwards lets the number be
  // reported, and the deck file written, in the run that learns the number and not in each later
  // read.
  const bool knew_number = known_seed_number(*state).has_value();
  const char sender = other_letter(state->letter);
  SealerRun run;
  run.status = kDone;
  bool changed = false;
  // Said before any mail is read, so that nothing read is then given up.
  if (std::count(invocation.arguments.begin() + 1, invocation.arguments.end(), kStandardStream) >
      1) {
    return usage_error("standard input (-) is named twice");
  }
  // Mails are taken in the order named, and the loop ends after the first one that leaves the
  // status other than kDone. Later mails may hold blocks that build on the refused one, and can be
  // read in another run.
  for (std::size_t i = 1; i < invocation.arguments.size() && run.status == kDone; ++i) {
    const std::string& mail_name = invocation.arguments[i];
    std::string mail;
    if (mail_name == kStandardStream) {
      mail = invocation.read_input();
    } else {
      try {
        // A missing file passes this step without a status and is reported by open_file below,
        // with its error. The size is tested for regular files alone, since the size given for a
        // pipe or a device says nothing about how much it will deliver.
        std::optional<platform::FileStatus> status = platform::status_unless_missing(mail_name);
        // The limit is 64 times 2^20, or 67,108,864 bytes. A file of exactly that size is still
        // read, and one byte more is refused before any of it is loaded into memory.
        if (status && status->kind == platform::FileKind::kRegular && status->size > kLargestMail) {
          // The blocks of the mails before it are kept, as after a mail that cannot be read.
          run.output += mail_name + " is too large to be a mail of the exchange.\n";
          run.status = kCannotDo;
          break;
        }
        platform::File file = platform::open_file(mail_name, platform::OpenFor::kReading);
        mail = platform::read_to_end(file);
      } catch (const Error& error) {
        run.output += file_problem(mail_name, "read", error);
        run.status = kCannotDo;
        break;
      }
    }
    // take_mail works on the state in memory and tells the outcome of each block. Nothing here is
    // permanent until the save after the loop, so `changed` must be set for every outcome that
    // alters the state.
    for (const MailItem& item : take_mail(*state, mail)) {
      const Block& block = item.block;
      const TakeResult& result = item.result;
      switch (result.outcome) {
        case Outcome::kTaken:
          // The kind is looked at after the mail was taken, so a SHUFFLE1 that starts the sealed
          // game already gets the sealed game's words.
          run.output +=
              state->kind == Kind::kSealed ? sealed_taken_text(block, *state) : taken_text(block);
          changed = true;
          break;
        // A copy, like an own block quoted back, sets neither `changed` nor a status. A mail that
        // holds nothing else ends as done and does not rewrite the state file.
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
        // A dispute is a refusal that must still be saved: the block and the code recorded with it
        // are the player's evidence. Compare kNotRead above, where the block leaves no trace in
        // the state.
        case Outcome::kDisputed:
          run.output += std::string(code_name(result.code)) + ": " + block_name(block) +
                        " is refused: " + std::string(code_words(result.code)) +
                        ". It is recorded as read, and the game is in dispute.\n";
          run.status = kRefused;
          changed = true;
          break;
        // The block counts as read and is saved, so the sender's numbering goes on, but the status
        // stays as it was because nothing new has gone wrong.
        case Outcome::kIgnored:
          run.output += "Read " + block_name(block) +
                        "; the game is in dispute, so its content is not applied.\n";
          changed = true;
          break;
      }
    }
  }
  // Saves even when the run was refused or a file could not be read, so that blocks taken before
  // the trouble are kept. If the save itself fails, the whole report is dropped, because it tells
  // of blocks that the state file does not have.
  if (changed) {
    if (std::optional<SealerRun> failed =
            save(deck, *state, false, "Nothing has been read; read the mail again.\n")) {
      return *failed;
    }
  }
  // The files have a status of their own so that they cannot hide an earlier result. If a block
  // was refused and the deck file also failed, the run still ends as kRefused; the deck's status
  // counts only when the reading was done without trouble.
  int deck_status = kDone;
  if (!knew_number) run.output += number_report(deck, *state, deck_status);
  // Each read may have opened cards or finished the audits, so the sealed game's files are brought
  // up to date here, after the state is saved.
  if (state->kind == Kind::kSealed) run.output += sealed_files_report(deck, *state, deck_status);
  if (run.status == kDone) run.status = deck_status;
  run.output += next_step(deck, *state);
  return run;
}

SealerRun command_resend(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  const std::string& range = invocation.arguments[1];
  const std::string& out = invocation.arguments[2];
  std::size_t dash = range.find('-');
  // Accepts one to nine digits without a leading zero, which also rules out block 0. Nine digits
  // give at most 999,999,999, so the sum cannot overflow a size_t of 32 bits.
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
  // Without a dash the range is a single block: "3" gives first = last = 3. "1-2" is cut at the
  // first dash into 1 and 2. "-2" leaves an empty first part and "1-2-3" a second part "2-3", and
  // seq_of refuses both.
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
  // Blocks count from 1 and `sent` from 0. The stored texts are copied as they are, with an empty
  // line between two of them; no block is made, so the state does not change and is not saved.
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
    // Assigned, not appended: the line built above says that OUT holds the blocks, which is no
    // longer true.
    run.output = file_problem(out, "written", error);
    run.status = kCannotDo;
  }
  return run;
}

// Reports the state without changing or saving it, but it does write the deck files that can be
// derived from it. This makes it the way to get those files back after they were lost or could not
// be written.
SealerRun command_show(const Invocation& invocation) {
  const std::string& deck = invocation.arguments[0];
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  SealerRun run;
  run.status = kDone;
  // Indexed by the value of `kind`, so the order of these words must follow the order of the enum.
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
    // The type of a sent block is found by reading its stored text again. Taking front() relies on
    // each stored text holding a block that can be read.
    std::vector<ReadItem> items = read_blocks(state->sent[i].text);
    sent.push_back(std::to_string(i + 1) + " " + std::string(type_name(items.front().block.type)));
  }
  run.output += "Blocks sent: " + list(sent) + ".\n";
  // `read_checks` has one entry for each block read from the other player, so its size is also the
  // number of the last one.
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
  if (state->kind == Kind::kSealed) {
    run.output += sealed_listing(deck, *state);
    run.output += sealed_files_report(deck, *state, deck_status);
  }
  // Only the files decide the status here. A game in dispute is shown in words and does not make
  // the command fail.
  run.status = deck_status;
  run.output += next_step(deck, *state);
  return run;
}

// ---- The sealed game ----

// Built by appending: GCC 12 at -O3 sees a false overlap in a literal joined to a string.
std::string card_name(int card) {
  std::string name = "A";
  name += std::to_string(card);
  name += 'H';
  return name;
}

// Positions as the commands take them: ranges where they run on ("201-205,207").
std::string positions_text(const std::vector<int>& positions) {
  // `j` runs forward while each position is one more than the last. For 201, 202, 203, 205 the
  // first pass ends with j at 203 and writes "201-203", and the next starts at 205 and writes
  // ",205". The result can be pasted into a command as its POSITIONS.
  std::string text;
  for (std::size_t i = 0; i < positions.size();) {
    std::size_t j = i;
    while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(positions[i]);
    if (j > i) {
      text += '-';
      text += std::to_string(positions[j]);
    }
    i = j + 1;
  }
  return text;
}

// "201 A66H, 202 A71H" for the positions whose cards `state` knows.
std::string cards_text(const PlayerState& state, const std::vector<int>& positions) {
  std::string text;
  for (int position : positions) {
    // The position must lie between kFirstPosition and kLastPosition, since the index is not
    // checked, and its card must be known already. Callers pass positions picked by what the
    // player knows, or those of a SHARES block that was just taken.
    int card = state.positions[static_cast<std::size_t>(position - kFirstPosition)].card;
    if (!text.empty()) text += ", ";
    text += std::to_string(position);
    text += ' ';
    text += card_name(card);
  }
  return text;
}

// Goes through the positions in rising order with both ends included, which is what lets
// positions_text join neighbours into ranges.
std::vector<int> positions_where(const std::function<bool(int)>& wanted) {
  std::vector<int> positions;
  for (int position = kFirstPosition; position <= kLastPosition; ++position) {
    if (wanted(position)) positions.push_back(position);
  }
  return positions;
}

const PositionRecord& record_at(const PlayerState& state, int position) {
  return state.positions[static_cast<std::size_t>(position - kFirstPosition)];
}

// The other player revealed the card at `position`, and this player's share is not given yet.
bool reveal_awaited(const PlayerState& state, int position) {
  // In a record, `mine` and `theirs` hold the purpose for which each player gave his share, and 0
  // while he has given none. The other player's reveal is thus open until this player gives a
  // share for any purpose.
  const PositionRecord& record = record_at(state, position);
  return record.mine == 0 && record.theirs == kPurposeReveal;
}

// For A, a slot that B proved and nobody has opened: A may deal or reveal it.
bool proven_unopened(const PlayerState& state, int position) {
  const PositionRecord& record = record_at(state, position);
  return state.letter == 'A' && record.proven && record.mine == 0 && record.theirs == 0;
}

// The positions whose share the other player waits for: the cards he revealed to this player,
// and for A the slots that B proved and nobody has opened.
std::vector<int> awaited_positions(const PlayerState& state) {
  // One pass over both conditions keeps the list in order and free of duplicates. The two cannot
  // hold together, since one needs a purpose in `theirs` and the other needs 0.
  return positions_where([&](int position) {
    return reveal_awaited(state, position) || proven_unopened(state, position);
  });
}

std::string sealed_files_report(const std::string& deck, const PlayerState& state, int& status) {
  // Before both shuffles are in there are no files to write, and the empty text lets callers
  // append the result without asking. On failure nothing is lost, because the files are derived
  // from the state.
  if (!deck_sealed(state)) return {};
  try {
    write_sealed_files(deck, state);
  } catch (const Error& error) {
    status = kCannotDo;
    return file_problem(deck + " or " + deck + std::string(kHandSuffix), "written", error) +
           "They are written again from the state by " + std::string(kProgram) + " show " + deck +
           ".\n";
  }
  return {};
}

std::string sealed_listing(const std::string& deck, const PlayerState& state) {
  if (!deck_sealed(state)) {
    return "The deck is not sealed yet: both shuffles come first.\n";
  }
  std::string text;
  // Each position has one Knowledge value, so the lists made with this helper do not overlap.
  // Together they account for the whole deck as this player sees it.
  auto with = [&](Knowledge knowledge) {
    return positions_where([&](int p) { return knowledge_of(state, p) == knowledge; });
  };
  auto line = [](const std::string& label, const std::string& items) {
    return label + (items.empty() ? std::string("none") : items) + ".\n";
  };
  text += line("Your hand: ", cards_text(state, with(Knowledge::kOwnHand)));
  text += line("Public cards: ", cards_text(state, with(Knowledge::kPublic)));
  std::vector<int> seen = with(Knowledge::kSeenOnly);
  // Cards that only this player has seen are an open obligation, so their line appears just when
  // there are some. Most other lines print "none" when they are empty.
  if (!seen.empty()) {
    text += line("Revealed to you, not yet to " + player_name(other_letter(state.letter)) + ": ",
                 cards_text(state, seen));
  }
  if (!deck_known(state)) text += line("Still sealed: ", positions_text(with(Knowledge::kSealed)));
  // Picked by the purpose of this player's own share. What he dealt is not a card he knows, so
  // positions are listed here without card names.
  std::vector<int> given = positions_where([&](int p) {
    const PositionRecord& record = record_at(state, p);
    return record.mine == kPurposeDeal;
  });
  text += line("Dealt by you to " + player_name(other_letter(state.letter)) + "'s hand: ",
               positions_text(given));
  text += line(
      "Player " + std::string(1, other_letter(state.letter)) + " may still ask your share of: ",
      positions_text(awaited_positions(state)));
  if (state.letter == 'A') {
    text += line("Slots proven (you may deal or reveal them): ",
                 positions_text(positions_where([&](int p) { return proven_unopened(state, p); })));
  }
  if (deck_known(state)) text += "Both audits are read: " + deck + " holds the whole deck.\n";
  return text;
}

std::string sealed_next_step(const std::string& deck, const PlayerState& state) {
  const std::string other = player_name(other_letter(state.letter));
  const std::string program = std::string(kProgram) + " ";
  // A dispute overrides everything else: no ordinary move is proposed, whatever stage the game had
  // reached.
  if (state.dispute != Code::kNone) {
    std::string text = "The game is in dispute (" + std::string(code_name(state.dispute)) + ", " +
                       std::string(code_words(state.dispute)) +
                       "): the refused block, kept as read, is your evidence against " + other +
                       "; the blocks you sent show what you did.";
    if (!state.audit_sent &&
        ((state.letter == 'A' && state.pa) || (state.letter == 'B' && state.pb))) {
      text += " Send your AUDIT now: " + program + "audit " + deck + " OUT.";
    }
    return text + "\n";
  }
  // In a sealed game A has made his shuffle already and can only wait for B's, while B has read
  // A's and owes his own. The letter is therefore enough to choose the words.
  if (!deck_sealed(state)) {
    if (state.letter == 'A') {
      return "Next: wait for the SHUFFLE2 of " + other + ", then " + program + "read " + deck +
             " MAIL.\n";
    }
    return "Next: " + program + "shuffle " + deck + " OUT writes your SHUFFLE2; mail it to " +
           other + ".\n";
  }
  // From here the tests run backwards from the end of the game: the whole deck known, then an
  // audit to answer, then an audit sent and waited for. A game that passes all of them is still
  // being played.
  if (deck_known(state)) {
    return "The game is audited on your side: " + deck + " holds the whole deck.\n";
  }
  if (state.audit_read && !state.audit_sent) {
    return "Player " + std::string(1, other_letter(state.letter)) +
           "'s audit passed. Next: " + program + "audit " + deck + " OUT.\n";
  }
  if (state.audit_sent) return "Next: wait for the AUDIT of " + other + ".\n";
  // What the other player waits for: the answer to his reveal, and for A the deal of the slots
  // that B proved.
  const std::string other_letter_text(1, other_letter(state.letter));
  std::vector<int> to_reveal = positions_where([&](int p) { return reveal_awaited(state, p); });
  std::vector<int> to_deal = positions_where([&](int p) { return proven_unopened(state, p); });
  std::string text;
  if (!to_reveal.empty()) {
    text += "Player " + other_letter_text + " revealed " + positions_text(to_reveal) +
            " and waits for your share: " + program + "reveal " + deck + " " +
            positions_text(to_reveal) + " OUT.\n";
  }
  // proven_unopened holds for player A alone, so this list is empty for B and the text can name
  // player B outright. Both requests can stand at once, and the general line about moves follows
  // them.
  if (!to_deal.empty()) {
    text += "Player B proved " + positions_text(to_deal) + " for his hand: " + program + "deal " +
            deck + " " + positions_text(to_deal) + " OUT deals them to him.\n";
  }
  const std::string moves =
      state.letter == 'A' ? "deal, reveal, play or audit" : "deal, reveal, play, prove or audit";
  return text + "Next: the move the game's rules call for (" + program + moves + "); " + program +
         "show " + deck + " lists the game.\n";
}

std::string sealed_taken_text(const Block& block, const PlayerState& state) {
  std::string text = "Read " + block_name(block);
  const std::string sender = player_name(block.player);
  // A SHARES body taken names its purpose and positions: the cards there are known now.
  std::vector<int> changed;
  // In a SHARES body the purpose is the first byte and the entries start at offset 2, each
  // kShareEntryBytes long with its position in front. For other types the condition is false at
  // once and `changed` stays empty.
  for (std::size_t at = 2; block.type == BlockType::kShares && at + 2 <= block.body.size();
       at += kShareEntryBytes) {
    // The position is two bytes with the high one first: 0 and 201 give 0 << 8 | 201 = 201.
    changed.push_back(block.body[at] << 8 | block.body[at + 1]);
  }
  switch (block.type) {
    case BlockType::kShuffle1:
      return text + ": " + sender + "'s shuffle of the 162 cards.\n";
    case BlockType::kShuffle2:
      return text + ": the deck is sealed.\n";
    case BlockType::kShares: {
      // A SHARES block without entries has no cards to name. The test also comes before body[0] is
      // read, so an empty body is not indexed.
      if (changed.empty()) return text + ".\n";
      char purpose = static_cast<char>(block.body[0]);
      const std::string cards = cards_text(state, changed);
      if (purpose == kPurposeDeal) return text + ": dealt to your hand: " + cards + ".\n";
      if (purpose == kPurposePlay) return text + ": " + sender + " plays " + cards + ".\n";
      return text + ": revealed: " + cards + ".\n";
    }
    case BlockType::kSlots:
      return text + ": " + sender + "'s slot proofs.\n";
    case BlockType::kAudit:
      return text + ": " + sender +
             "'s seed gives his shuffle and every card seen; the audit "
             "passes.\n";
    default:
      return text + ".\n";
  }
}

// The one move of a sealed game that each command makes.
enum class Move { kShuffle, kDeal, kReveal, kPlay, kProve, kAudit };

// All six commands follow one path: parse the positions, load, ask the game's rules, check OUT,
// make the body, add the block, save, and show. Nothing is made until the rules and OUT have both
// been passed, and nothing is shown until the state is saved.
SealerRun sealed_move(const Invocation& invocation, Move move) {
  const std::string& deck = invocation.arguments[0];
  const std::string& out = invocation.arguments.back();
  const bool has_positions = move != Move::kShuffle && move != Move::kAudit;
  std::vector<int> positions;
  // Positions are parsed before the state is loaded, so a mistyped list is a usage error whether
  // or not there is a game.
  if (has_positions) {
    std::string why = parse_positions(invocation.arguments[1], positions);
    if (!why.empty()) return usage_error("POSITIONS: " + why);
  }
  SealerRun failure;
  std::optional<PlayerState> state = load(deck, failure);
  if (!state) return failure;
  static constexpr std::array<char, 3> kPurposes = {kPurposeDeal, kPurposeReveal, kPurposePlay};
  char purpose = 0;
  std::string why;
  switch (move) {
    case Move::kShuffle:
      why = shuffle_refusal(*state);
      break;
    case Move::kDeal:
    case Move::kReveal:
    case Move::kPlay:
      // The purposes stand in the order of Move without its first value, hence the - 1: kDeal is 1
      // and takes entry 0, kPlay is 3 and takes entry 2. Changing the order of Move would give
      // shares the wrong purpose.
      purpose = kPurposes[static_cast<std::size_t>(move) - 1];
      why = shares_refusal(*state, purpose, positions);
      break;
    case Move::kProve:
      why = slots_refusal(*state, positions);
      break;
    case Move::kAudit:
      why = audit_refusal(*state);
      break;
  }
  // A refusal by the rules comes back as words. The state is not saved, and the next step is added
  // so that the player sees what is open to him instead.
  if (!why.empty()) {
    SealerRun run;
    run.output = "Refused: " + why + ". Nothing is written.\n" + next_step(deck, *state);
    run.status = kRefused;
    return run;
  }
  if (std::optional<SealerRun> refused = refuse_existing_out(out)) return *refused;
  // The three moves that give shares differ in `purpose` alone, so kShares is the starting value
  // and the default case below builds their body.
  BlockType type = BlockType::kShares;
  Bytes body;
  switch (move) {
    case Move::kShuffle:
      type = state->letter == 'A' ? BlockType::kShuffle1 : BlockType::kShuffle2;
      body = make_shuffle(*state);
      break;
    case Move::kProve:
      type = BlockType::kSlots;
      body = make_slots(*state, positions);
      break;
    case Move::kAudit:
      type = BlockType::kAudit;
      body = make_audit(*state);
      break;
    default:
      body = make_shares(*state, purpose, positions);
      break;
  }
  std::string text = send_block(*state, type, std::move(body));
  const std::string seq = std::to_string(state->sent.size());
  // The block's text is held back until this has succeeded. Otherwise the player could mail a
  // block that his own state does not know, and his next one would take the same number.
  if (std::optional<SealerRun> failed =
          save(deck, *state, false, "No block was made; nothing has changed.\n")) {
    return *failed;
  }
  SealerRun run;
  run.status = kDone;
  // Indexed by Move. The empty entries are not printed, because `purpose` is 0 for those moves.
  static constexpr std::array<std::string_view, 6> kMoveNames = {"",     "deal", "reveal",
                                                                 "play", "",     ""};
  std::string what = std::string(type_name(type));
  if (purpose != 0) what += " (" + std::string(kMoveNames[static_cast<std::size_t>(move)]) + ")";
  if (has_positions) what += " of " + positions_text(positions);
  run.output = "Your " + what + " is block " + seq + ", kept in " + state_path(deck) + ".\n";
  int files_status = kDone;
  // The files' report has to be in the output before hand_over_block runs, since with "-" that
  // call moves what is there to standard error and puts the block in its place.
  run.output += sealed_files_report(deck, *state, files_status);
  // When the block could not be written the status is already kCannotDo, and files_status, which
  // may be kDone, must not replace it.
  if (hand_over_block(deck, out, text, seq, *state, run)) run.status = files_status;
  return run;
}

// The command that makes `move`, as the table holds it.
template <Move move>
SealerRun move_command(const Invocation& invocation) {
  // Each Move gives a function of its own with the signature that the table's last column needs,
  // so sealed_move gets its move without looking at the command's name.
  return sealed_move(invocation, move);
}

}  // namespace

// Each entry holds the name, the arguments, the summary, the least and the most number of
// arguments, and the function to run. The counts leave out the command's name, and a most of 0
// means no upper limit, as for "read". The usage, the help and run_sealer all work from this one
// table, which is built on the first call.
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
      {"show", "DECK",
       "says where the game stands; in a sealed game it lists your hand, the public cards, what"
       " is still sealed and what the other player may still ask of you, and writes DECK and"
       " DECK.hand again",
       1, 1, command_show},
      {"shuffle", "DECK OUT",
       "sealed game: writes your shuffle to the new file OUT (SHUFFLE1 for A; SHUFFLE2 for B,"
       " after reading A's)",
       2, 2, move_command<Move::kShuffle>},
      {"deal", "DECK POSITIONS OUT",
       "sealed game: writes your shares that deal the cards at POSITIONS (such as 201-205 or"
       " 201,207) to the other player's hand",
       3, 3, move_command<Move::kDeal>},
      {"reveal", "DECK POSITIONS OUT",
       "sealed game: writes your shares that reveal the cards at POSITIONS to both players", 3, 3,
       move_command<Move::kReveal>},
      {"play", "DECK POSITIONS OUT",
       "sealed game: writes your shares that play the cards at POSITIONS from your hand", 3, 3,
       move_command<Move::kPlay>},
      {"prove", "DECK POSITIONS OUT",
       "sealed game, player B: writes the slot proofs (SLOTS) that player A needs before he deals"
       " the cards at POSITIONS to you",
       3, 3, move_command<Move::kProve>},
      {"audit", "DECK OUT",
       "sealed game: writes your AUDIT, which reveals your seed, once the game is over; after"
       " both audits DECK holds the whole deck",
       2, 2, move_command<Move::kAudit>},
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
    // Fills rows of at most 78 columns behind an indent of six blanks; a size above 6 means that
    // the row has a word already. A row of 70 takes a word of seven letters (70 + 1 + 7 = 78), and
    // one of eight starts a new row. A word too long for a row stands on its own.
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
  // Options count only as the first argument; after a command's name the same words are passed on
  // as its arguments. The help is returned without going through wrapped, so its wider rows keep
  // their layout.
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
    // The count is checked before the command runs, so commands can index their arguments without
    // testing the size. "seed" takes exactly 2, while "read" takes 2 or more.
    if (count < command.least || (command.most != 0 && count > command.most)) {
      return usage_error(std::string(command.name) + " takes " + std::string(command.arguments));
    }
    SealerRun run;
    try {
      run = command.run(invocation);
    } catch (const Error& error) {
      // Catches an Error that a command did not handle itself, and replaces its whole result, so
      // no half-built report is shown. Other exceptions pass through to the caller.
      run = cannot_do(std::string(kProgram) + ": " + error_message(error.code()) + ". " +
                      error_words(error) + "\n");
    }
    // Wrapping is done here for every command that ran, on both streams, so the commands can build
    // long sentences without caring for the width.
    run.output = wrapped(run.output);
    run.error_output = wrapped(run.error_output);
    return run;
  }
  return usage_error("unknown command " + arguments[0]);
}

}  // namespace tk::sealer
