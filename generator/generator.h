// The deck generator: shuffles the deck from a number that both players agree on and writes the
// deck file that they share.

#ifndef TK_GENERATOR_GENERATOR_H_
#define TK_GENERATOR_GENERATOR_H_

#include <string>

#include "common/console/console.h"
#include "common/deck/shuffle.h"
#include "common/error.h"

namespace tk::generator {

/// The generator's dialogue state for one run.
struct GeneratorState {
  /// The number typed at the number question, the seed of the shuffle.
  double seed = 0;
  /// The deck, in identity order until the shuffle.
  DeckArray deck = identity_deck();
  /// The deck file name as typed: used to open and write the file, shown upper-cased.
  std::string name;
};

/// The generator's dialogue steps; each is run by run_step and names the step that follows.
enum class Step {
  kOpeningScreen,   // the banner, and the deck in identity order
  kSeedPrompt,      // range line and the number question
  kSeedNotEntered,  // the answer was 0: message and leave question
  kSeedOutOfRange,  // "You Entered: " and the number, then the range message
  kShuffle,         // seeding and swap steps; nothing shown
  kNamePrompt,      // blank line and the name question
  kNameMissing,     // empty name: message and leave question
  kExistenceTest,   // open for reading: "File not found" means the name is free
  kFileExists,      // exists message and the overwrite question
  kWriting,         // the deck file, written whole
  kDone,            // final message
  kLeaving,         // clear after a leave answer
  kEnd,             // closing lines and the normal end
  kFinished,        // nothing is left to run
};

/// Runs one step of the dialogue and returns the next; numbered errors go to the caller.
Step run_step(Console& console, GeneratorState& state, Step step);

/// The error trap: handles `error` raised by a step and returns the step to resume at.
/// Every error is reported and stops the generator: a free name is no error.
Step trap(Console& console, GeneratorState& state, const Error& error);

/// Runs the generator from its opening screen; returns at the normal end.
/// Every other way out throws tk::Stop.
void run(Console& console);

}  // namespace tk::generator

#endif  // TK_GENERATOR_GENERATOR_H_
