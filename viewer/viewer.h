// The card viewer: looks cards up in a deck file, on the screen, in a card output file, or both.
// Its steps run in order over the state record of viewer/state.h.

#ifndef TK_VIEWER_VIEWER_H_
#define TK_VIEWER_VIEWER_H_

#include "common/console/console.h"
#include "common/error.h"
#include "viewer/state.h"

namespace tk::viewer {

/// Runs one step of the dialogue and returns the next; numbered errors go to the caller.
Step run_step(Console& console, ViewerState& state, Step step);

/// The error trap: reports `error`, raised by a step, and starts the viewer over.
Step trap(Console& console, ViewerState& state, const Error& error);

/// Runs the viewer from its opening screen; returns at the normal end. Every other way out
/// throws tk::Stop.
void run(Console& console);

}  // namespace tk::viewer

#endif  // TK_VIEWER_VIEWER_H_
