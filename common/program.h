// The one shape of the suite's programs: a fixed sequence of named dialogue steps over one plain
// state record, run from the first step with the program's error trap between, and one main.
// Each program's header shows, in this order, its state record, its steps (the Step enum and
// run_step), its trap and its entry run; what the program's other files or tests need follows.

#ifndef TK_COMMON_PROGRAM_H_
#define TK_COMMON_PROGRAM_H_

#include <new>
#include <span>
#include <string_view>

#include "common/console/console.h"
#include "common/error.h"

namespace tk {

/// Runs the steps from `first` over a fresh state until one returns Step::kFinished.
// A numbered error raised by a step goes to `trap`, which names the step to resume at, and so
// does memory that runs out, as error 7; a stop that is not the normal end throws Stop.
template <typename State, typename Step>
void run_steps(Console& console, Step first, Step (*run_step)(Console&, State&, Step),
               Step (*trap)(Console&, State&, const Error&)) {
  State state;
  Step step = first;
  while (step != Step::kFinished) {
    Error failure(0);
    try {
      step = run_step(console, state, step);
      continue;
    } catch (const Error& error) {
      failure = error;
    } catch (const std::bad_alloc&) {
      failure = Error(kOutOfMemory);
    }
    // Out of the handler, so that the memory of whatever was being built is given back first.
    try {
      step = trap(console, state, failure);
    } catch (const Error& again) {
      // The trap does not catch what goes wrong while it handles an error: that stops the run.
      console.stop_with_message(again);
    } catch (const std::bad_alloc&) {
      console.stop_with_message(Error(kOutOfMemory));
    }
  }
}

/// The whole of a program's main: runs `run` on the system's console and returns its status.
/// The process is prepared first, and the files are closed and the screen written out at the end.
int run_program(void (*run)(Console&));

/// Writes each of `lines` on the screen as a line of its own.
void write_lines(Console& console, std::span<const std::string_view> lines);

/// The trap's answer to an error that no step expects: the report line, then the stop.
[[noreturn]] void stop_with_report(Console& console, const Error& error);

}  // namespace tk

#endif  // TK_COMMON_PROGRAM_H_
