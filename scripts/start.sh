#!/bin/sh
# Builds the suite (installing what is missing) and starts the deck generator.
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing cmake g++ make ninja-build libgtest-dev || exit 1
tk_build "$TK_ROOT/build" -DTK_TESTS=OFF >/dev/null || exit 1
exec "$TK_ROOT/build/bin/tkdkgen"
