#!/bin/sh
# Builds the suite and runs every test (installing what is missing); exits non-zero on a failure.
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing cmake g++ make libgtest-dev
tk_build "$TK_ROOT/build"
cd "$TK_ROOT/build"
ctest --output-on-failure -j "$(nproc)"
