#!/bin/sh
# Builds the suite (installing what is missing) and starts the deck generator in the folder
# play/ of the checkout, which git ignores, so that deck files stay out of the source tree.
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing cmake g++ make ninja-build libgtest-dev || exit 1
tk_build "$TK_ROOT/build" -DTK_TESTS=OFF >/dev/null || exit 1
mkdir -p "$TK_ROOT/play" && cd "$TK_ROOT/play" || exit 1
# The generator clears the screen first: the folder is named after it ends, where it stays.
"$TK_ROOT/build/bin/tkdkgen"
status=$?
echo "Deck files go into $TK_ROOT/play." >&2
exit "$status"
