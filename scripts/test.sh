#!/bin/sh
# Builds the suite and runs every test (installing what is missing); exits non-zero on a failure.
# First the C++ sources' layout is checked against .clang-format. The tests run twice: in a
# normal build, and in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then every
# fuzz target runs for a short while; then the suite is cross-built for Windows and its tests
# run under Wine (scripts/windows.sh).
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing cmake g++ make ninja-build libgtest-dev tmux mandoc clang libclang-rt-14-dev \
  lintian clang-format libsodium-dev
jobs="$(nproc)"

sh "$TK_ROOT/scripts/check_format.sh"

tk_build "$TK_ROOT/build" -DTK_TESTS=ON -DTK_SANITIZE=OFF
ctest --test-dir "$TK_ROOT/build" --output-on-failure -j "$jobs"

tk_build "$TK_ROOT/build-sanitize" -DTK_TESTS=ON -DTK_SANITIZE=ON
ctest --test-dir "$TK_ROOT/build-sanitize" --output-on-failure -j "$jobs"

if [ -f "$TK_ROOT/scripts/fuzz.sh" ]; then
  sh "$TK_ROOT/scripts/fuzz.sh" "${TK_FUZZ_SECONDS:-20}"
fi

sh "$TK_ROOT/scripts/windows.sh"
