// Micro-benchmarks of the code every run goes through: the shuffle, the line reader, the deck
// file searches and rewrite, number texts and the answer parsers. The files are read and
// written in a fresh temporary folder, since the rewrite writes its temporary deck file into
// the current folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/answer.h"
#include "common/console/console.h"
#include "common/console/console_io.h"
#include "common/console/number_text.h"
#include "common/console/text_file.h"
#include "common/deck/catalogue.h"
#include "common/deck/deck_file.h"
#include "common/deck/shuffle.h"

namespace {

// A screen that forgets what is written and is never asked anything.
class SilentConsoleIo : public tk::ConsoleIo {
 public:
  void write(std::string_view) override {}
  void flush() override {}
  void tell(std::string_view) override {}
  // Should anything ask after all, it learns at once that the input has ended; the string is left
  // as it was and nothing waits on a keyboard.
  tk::AnswerStatus read_answer(int, std::string&) override { return tk::AnswerStatus::kEndOfInput; }
  bool echo_answers() const override { return false; }
  void wait_key() override {}
  bool screen_is_terminal() const override { return false; }
  tk::ScreenKind screen_kind() const override { return tk::ScreenKind::kNotTerminal; }
};

// Both names are relative, so they mean files in whatever folder is current: main must change to
// its temporary folder before anything uses them.
constexpr char kDeckName[] = "BENCH.DEK";
constexpr char kLargeName[] = "LARGE.TXT";
// Large enough to run through the read buffer many times, small enough for a quick run.
constexpr std::size_t kLargeFileBytes = 16 * 1024 * 1024;

// Entry 0 belongs to card 1, entry 1 to card 2 and so on; a deck value of 7 becomes position 207.
std::array<int, tk::kCardCount> positions_for(double seed) {
  tk::DeckArray deck = tk::shuffled_deck(seed);
  std::array<int, tk::kCardCount> positions{};
  for (int card = 0; card < tk::kCardCount; ++card) positions[card] = 200 + deck[card];
  return positions;
}

void write_bench_deck(const std::string& name) {
  SilentConsoleIo io;
  tk::Console console(io);
  // The number 1234 is also the seed of the positions. Change both together, or the number in the
  // file no longer matches its card positions.
  tk::write_deck_file(console, name, 1234, positions_for(1234), tk::catalogue());
}

// The deck file's lines without the magic line, over and over: text that reads like a deck
// file but is none, as a file named by mistake would be for the deck file test.
void write_large_text(const std::string& name, std::size_t bytes) {
  SilentConsoleIo io;
  tk::Console console(io);
  const std::string scratch = "SCRATCH.DEK";
  // Found without tk:: because its console argument is of a type in that namespace.
  write_deck_file(console, scratch, 1234, positions_for(1234), tk::catalogue());
  std::string deck;
  {
    FILE* in = std::fopen(scratch.c_str(), "rb");
    char block[4096];
    // The last block is usually short, so only the n bytes read are appended; a count of 0 ends
    // the loop.
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) deck.append(block, n);
    std::fclose(in);
  }
  std::string without_magic;
  std::size_t start = 0;
  // The split needs CR LF at the end of every line. For "AB\r\n" at start 0, end is 2, the line
  // takes 2 - 0 + 2 = 4 characters with its line end, and the next one starts at 4.
  while (start < deck.size()) {
    std::size_t end = deck.find("\r\n", start);
    std::string_view line(deck.data() + start, end - start + 2);
    if (line.find(tk::kMagicText) == std::string_view::npos) without_magic += line;
    start = end + 2;
  }
  FILE* out = std::fopen(name.c_str(), "wb");
  // Only whole copies are written, so the file ends at a line end and may run past the size asked
  // for: copies of 5000 bytes would need 3356 rounds for 16777216, making 16780000. The text must
  // not be empty, or the count would never grow.
  for (std::size_t written = 0; written < bytes; written += without_magic.size()) {
    std::fwrite(without_magic.data(), 1, without_magic.size(), out);
  }
  std::fclose(out);
  std::remove(scratch.c_str());
}

// Throws a filesystem error if the file is not there, so it must be called while the temporary
// folder is still current.
std::size_t file_size(const char* name) {
  return static_cast<std::size_t>(std::filesystem::file_size(name));
}

void BM_Shuffle(benchmark::State& state) {
  double seed = 1;
  for (auto _ : state) {
    tk::DeckArray deck = tk::shuffled_deck(seed);
    benchmark::DoNotOptimize(deck);
    // A new seed each round keeps the figure from resting on one shuffle; after 32768 it goes back
    // to 1.
    seed = seed < 32768 ? seed + 1 : 1;
  }
}
BENCHMARK(BM_Shuffle);

void BM_ReadLineDeckFile(benchmark::State& state) {
  SilentConsoleIo io;
  tk::Console console(io);
  // A round covers the whole file, opening and closing included. The close frees file number 1 for
  // the next round's open.
  for (auto _ : state) {
    console.files.open(kDeckName, tk::FileMode::kInput, 1);
    while (!console.files.at_end_of_file(1)) {
      std::string line = console.files.read_line(1);
      benchmark::DoNotOptimize(line);
    }
    console.files.close(1);
  }
  // Set after the loop, when the number of rounds is final; the library turns the total into bytes
  // per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(kDeckName)));
}
BENCHMARK(BM_ReadLineDeckFile);

void BM_ReadLineLargeFile(benchmark::State& state) {
  SilentConsoleIo io;
  tk::Console console(io);
  for (auto _ : state) {
    console.files.open(kLargeName, tk::FileMode::kInput, 1);
    while (!console.files.at_end_of_file(1)) {
      std::string line = console.files.read_line(1);
      benchmark::DoNotOptimize(line);
    }
    console.files.close(1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(kLargeName)));
}
BENCHMARK(BM_ReadLineLargeFile)->Unit(benchmark::kMillisecond);

void BM_IsDeckFile(benchmark::State& state) {
  SilentConsoleIo io;
  tk::Console console(io);
  for (auto _ : state) {
    bool deck = tk::is_deck_file(console, kDeckName);
    benchmark::DoNotOptimize(deck);
  }
  // Stands after the loop, where the timer has stopped, so this close is not part of the figure.
  console.files.close(1);
  // Counts the file's full size for each round, however much of it the test reads.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(kDeckName)));
}
BENCHMARK(BM_IsDeckFile);

void BM_IsDeckFileLargeText(benchmark::State& state) {
  SilentConsoleIo io;
  tk::Console console(io);
  for (auto _ : state) {
    bool deck = tk::is_deck_file(console, kLargeName);
    benchmark::DoNotOptimize(deck);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_size(kLargeName)));
}
BENCHMARK(BM_IsDeckFileLargeText)->Unit(benchmark::kMillisecond);

// The first card line, a card line in the middle and the last one, and a key that no line holds.
void BM_FindCardLine(benchmark::State& state, std::string_view key) {
  SilentConsoleIo io;
  tk::Console console(io);
  for (auto _ : state) {
    std::optional<std::string> line = tk::find_card_line(console, kDeckName, key);
    benchmark::DoNotOptimize(line);
  }
  console.files.close(1);
}
BENCHMARK_CAPTURE(BM_FindCardLine, first_card, "A1H");
BENCHMARK_CAPTURE(BM_FindCardLine, middle_card, "A81H");
BENCHMARK_CAPTURE(BM_FindCardLine, last_card, "A162H");
// A position in place of a card number: 300 is 200 plus the deck value 100, so the card it belongs
// to depends on the shuffle.
BENCHMARK_CAPTURE(BM_FindCardLine, position, "300");
BENCHMARK_CAPTURE(BM_FindCardLine, missing, "A163H");

void BM_RewriteWithout(benchmark::State& state, std::string_view key) {
  SilentConsoleIo io;
  tk::Console console(io);
  for (auto _ : state) {
    int left_out = tk::rewrite_without(console, kDeckName, key);
    benchmark::DoNotOptimize(left_out);
  }
}
BENCHMARK_CAPTURE(BM_RewriteWithout, card, "A81H");
BENCHMARK_CAPTURE(BM_RewriteWithout, missing, "A163H");

void BM_NumberTextInt(benchmark::State& state) {
  int value = -32768;
  for (auto _ : state) {
    std::string text = tk::number_text(value);
    benchmark::DoNotOptimize(text);
    // Steps through the whole signed 16-bit range, so both signs and all lengths from one to five
    // digits take part; 32767 is followed by -32768.
    value = value < 32767 ? value + 1 : -32768;
  }
}
BENCHMARK(BM_NumberTextInt);

void BM_NumberTextReal(benchmark::State& state, double value) {
  for (auto _ : state) {
    std::string text = tk::number_text(value);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK_CAPTURE(BM_NumberTextReal, whole, 1234.0);
// A double holds -2.5 exactly, while 12345.678 and 1.5e-17 are only the nearest values it can
// hold.
BENCHMARK_CAPTURE(BM_NumberTextReal, fraction, -2.5);
BENCHMARK_CAPTURE(BM_NumberTextReal, sixteen_digits, 12345.678);
BENCHMARK_CAPTURE(BM_NumberTextReal, exponent, 1.5e-17);

void BM_ParseTextAnswer(benchmark::State& state, std::string_view answer) {
  for (auto _ : state) {
    std::optional<std::string> text = tk::parse_text_answer(answer);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK_CAPTURE(BM_ParseTextAnswer, name, "GAME1.DEK");
BENCHMARK_CAPTURE(BM_ParseTextAnswer, blanks_around, "     game1.dek     ");
// The escaped quotes are part of the answer and enclose its comma; in the redo case below the
// comma stands bare.
BENCHMARK_CAPTURE(BM_ParseTextAnswer, quoted, "\"My Deck, Game 1.DEK\"");
BENCHMARK_CAPTURE(BM_ParseTextAnswer, redo, "GAME1,DEK");

void BM_ParseNumberAnswer(benchmark::State& state, std::string_view answer) {
  for (auto _ : state) {
    tk::NumberAnswer number = tk::parse_number_answer(answer);
    benchmark::DoNotOptimize(number);
  }
}
BENCHMARK_CAPTURE(BM_ParseNumberAnswer, whole, "1234");
BENCHMARK_CAPTURE(BM_ParseNumberAnswer, fraction, "-12345.678");
// The exponent is marked with D, as BASIC writes double-precision numbers.
BENCHMARK_CAPTURE(BM_ParseNumberAnswer, exponent, "1.5D-17");
// Hexadecimal C9 is 12 * 16 + 9 = 201.
BENCHMARK_CAPTURE(BM_ParseNumberAnswer, hexadecimal, "&HC9");
BENCHMARK_CAPTURE(BM_ParseNumberAnswer, redo, "12 34x");

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the library's own flags, so whatever is left is a mistake; stopping
  // here leaves no folder behind.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // A writable array, since mkdtemp puts the folder's real name over the six X characters.
  char folder[] = "/tmp/tk_micro_bench.XXXXXX";
  if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) {
    std::perror("tk_micro_bench: temporary folder");
    return 1;
  }
  // Both files must exist before the benchmarks run, which only open them by name.
  write_bench_deck(kDeckName);
  write_large_text(kLargeName, kLargeFileBytes);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Steps out of the folder before deleting it; its path is absolute, so it still holds from the
  // root. If the step fails, the folder stays.
  if (::chdir("/") == 0) std::filesystem::remove_all(folder);
  return 0;
}
