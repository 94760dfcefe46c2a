// The sealed game's moves timed one by one: the CPU time of making each block (the body, its
// proofs and its armour) and of reading it (the armour, the transport checks and every content
// check), with the size of each block, beside the published figures of the protocol and the
// goals of the suite. Each move is made from the same records many times and the median kept.
//
//   tk_sealed_bench [RUNS]      (default 21)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "sealer/armour.h"
#include "sealer/exchange.h"
#include "sealer/sealed_game.h"

namespace {

using namespace tk::sealer;

int runs = 21;

// The median CPU time of `work` in milliseconds.
double median_ms(const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    std::clock_t start = std::clock();
    work();
    times.push_back(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Row {
  std::string move;
  double ms;
  std::size_t bytes;
  const char* published;
  double goal_ms;
  std::size_t goal_bytes;
};

std::vector<Row> rows;

void row(const std::string& move, double ms, std::size_t bytes, const char* published,
         double goal_ms, std::size_t goal_bytes = 0) {
  rows.push_back({move, ms, bytes, published, goal_ms, goal_bytes});
}

// The blocks that `sender` makes with `make`, from a copy of his record each time; the record
// after the last making is kept.
std::string send(PlayerState& sender, const std::function<void(PlayerState&, std::string&)>& make,
                 double& ms) {
  std::string text;
  PlayerState after;
  ms = median_ms([&] {
    PlayerState copy = sender;
    text.clear();
    make(copy, text);
    after = copy;
  });
  sender = after;
  return text;
}

// The receiver reads the mail `text`, from a copy of his record each time; every block must be
// taken.
double receive(PlayerState& receiver, const std::string& text) {
  PlayerState after;
  double ms = median_ms([&] {
    PlayerState copy = receiver;
    for (const ReadItem& item : read_blocks(text)) {
      if (item.code != Code::kNone || take_block(copy, item.block).code != Code::kNone) {
        std::fprintf(stderr, "a block of the bench was refused\n");
        std::exit(1);
      }
    }
    after = copy;
  });
  receiver = after;
  return ms;
}

std::function<void(PlayerState&, std::string&)> blocks(
    const std::vector<std::function<std::pair<BlockType, Bytes>(PlayerState&)>>& makers) {
  return [makers](PlayerState& state, std::string& text) {
    for (const auto& maker : makers) {
      auto [type, body] = maker(state);
      if (!text.empty()) text += "\n";
      text += send_block(state, type, std::move(body));
    }
  };
}

auto shares(char purpose, std::vector<int> positions) {
  return [purpose, positions](PlayerState& s) {
    return std::pair{BlockType::kShares, make_shares(s, purpose, positions)};
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));
  PlayerState a;
  a.letter = 'A';
  a.game = GameId{1, 2, 3};
  Bytes seed_a = random_bytes(32);
  std::copy(seed_a.begin(), seed_a.end(), a.seed.bytes.begin());
  PlayerState b;
  b.letter = 'B';
  Bytes seed_b = random_bytes(32);
  std::copy(seed_b.begin(), seed_b.end(), b.seed.bytes.begin());
  double ms = 0;

  std::string mail = send(a, blocks({[](PlayerState& s) {
                            return std::pair{BlockType::kShuffle1, make_shuffle(s)};
                          }}),
                          ms);
  row("A makes SHUFFLE1", ms, mail.size(), "20 ms, 7.4 KB", 50, 10000);
  row("B reads SHUFFLE1", receive(b, mail), mail.size(), "", 20);

  // B's shuffle alone, then with five slot proofs as the protocol's second mail has them.
  PlayerState b_alone = b;
  mail = send(b_alone, blocks({[](PlayerState& s) {
                return std::pair{BlockType::kShuffle2, make_shuffle(s)};
              }}),
              ms);
  row("B makes SHUFFLE2", ms, mail.size(), "", 20, 10000);
  PlayerState a_alone = a;
  row("A reads SHUFFLE2", receive(a_alone, mail), mail.size(), "", 20);
  mail =
      send(b,
           blocks({[](PlayerState& s) {
                     return std::pair{BlockType::kShuffle2, make_shuffle(s)};
                   },
                   [](PlayerState& s) {
                     return std::pair{BlockType::kSlots, make_slots(s, {206, 207, 208, 209, 210})};
                   }}),
           ms);
  row("B makes SHUFFLE2 and SLOTS of 5", ms, mail.size(), "50-55 ms a proof", 500);
  row("A reads SHUFFLE2 and SLOTS of 5", receive(a, mail), mail.size(), "50-55 ms a proof", 500);
  PlayerState b_one = b;
  mail = send(b_one, blocks({[](PlayerState& s) {
                return std::pair{BlockType::kSlots, make_slots(s, {211})};
              }}),
              ms);
  row("B makes SLOTS of 1", ms, mail.size(), "14 KB", 0, 15000);
  PlayerState a_one = a;
  row("A reads SLOTS of 1", receive(a_one, mail), mail.size(), "", 0);

  // The deals of the example, and the plays.
  mail = send(b, blocks({shares(kPurposeDeal, {201, 202, 203, 204, 205})}), ms);
  row("B deals 5 (SHARES H)", ms, mail.size(), "0.1 ms a proof", 20);
  row("A reads B's deal of 5", receive(a, mail), mail.size(), "0.3 ms a check", 20);
  mail = send(a, blocks({shares(kPurposeDeal, {206, 207, 208, 209, 210})}), ms);
  row("A deals 5 (SHARES H)", ms, mail.size(), "", 20);
  row("B reads A's deal of 5", receive(b, mail), mail.size(), "", 20);
  mail = send(b, blocks({shares(kPurposeReveal, {211, 212, 213})}), ms);
  row("B reveals 3 (SHARES R)", ms, mail.size(), "", 20);
  row("A reads B's reveal of 3", receive(a, mail), mail.size(), "", 20);
  mail = send(b, blocks({shares(kPurposePlay, {207})}), ms);
  row("B plays 1 (SHARES P)", ms, mail.size(), "0.4 KB", 20);
  row("A reads B's play", receive(a, mail), mail.size(), "", 20);
  mail = send(a, blocks({[](PlayerState& s) {
                return std::pair{BlockType::kAudit, make_audit(s)};
              }}),
              ms);
  row("A makes AUDIT", ms, mail.size(), "0.3 KB", 20);
  row("B reads A's AUDIT (the audit)", receive(b, mail), mail.size(), "17 ms", 50);
  mail = send(b, blocks({[](PlayerState& s) {
                return std::pair{BlockType::kAudit, make_audit(s)};
              }}),
              ms);
  row("A reads B's AUDIT (the audit)", receive(a, mail), mail.size(), "17 ms", 50);

  std::printf("%-34s %10s %9s  %-18s %s\n", "move", "CPU ms", "bytes", "published", "goal");
  bool all_met = true;
  for (const Row& r : rows) {
    std::string goal;
    bool met = true;
    if (r.goal_ms > 0) {
      goal += "< " + std::to_string(static_cast<int>(r.goal_ms)) + " ms";
      met = met && r.ms < r.goal_ms;
    }
    if (r.goal_bytes > 0) {
      goal += (goal.empty() ? "< " : ", < ") + std::to_string(r.goal_bytes / 1000) + " KB";
      met = met && r.bytes < r.goal_bytes;
    }
    if (!goal.empty()) goal += met ? "  met" : "  MISSED";
    all_met = all_met && met;
    std::printf("%-34s %10.2f %9zu  %-18s %s\n", r.move.c_str(), r.ms, r.bytes, r.published,
                goal.c_str());
  }
  return all_met ? 0 : 1;
}
