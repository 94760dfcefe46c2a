#!/bin/sh
# Builds the suite and runs every test (installing what is missing); exits non-zero on a failure.
# First the C++ sources' layout is checked against .clang-format. The tests run twice: in a
# normal build, and in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then every
# fuzz target runs for a short while; then the suite is cross-built for Windows and its tests
# run under Wine (scripts/windows.sh). Every build treats the stricter warnings as errors
# (TK_WERROR); TK_JOBS limits how many jobs run at once (every core by default). The last line
# says whether every stage passed, and how long the whole took.
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
TK_WERROR=ON
export TK_WERROR TK_JOBS="$tk_jobs"
started="$(date +%s)"
stage="installing what is missing"
finish() {
  status=$?
  seconds=$(($(date +%s) - started))
  took="$((seconds / 60)) min $((seconds % 60)) s"
  if [ "$status" -eq 0 ]; then
    echo "test.sh: every stage passed, in $took"
  else
    echo "test.sh: FAILED at $stage, after $took"
  fi
}
trap finish EXIT
tk_install_missing cmake g++ make ninja-build libgtest-dev tmux mandoc clang libclang-rt-14-dev \
  lintian clang-format libsodium-dev

stage="the format check"
sh "$TK_ROOT/scripts/check_format.sh"

stage="the normal build"
tk_build "$TK_ROOT/build" -DTK_TESTS=ON -DTK_SANITIZE=OFF
stage="the normal build's tests"
ctest --test-dir "$TK_ROOT/build" --output-on-failure -j "$tk_jobs"

stage="the sanitizer build"
tk_build "$TK_ROOT/build-sanitize" -DTK_TESTS=ON -DTK_SANITIZE=ON
stage="the sanitizer build's tests"
ctest --test-dir "$TK_ROOT/build-sanitize" --output-on-failure -j "$tk_jobs"

if [ -f "$TK_ROOT/scripts/fuzz.sh" ]; then
  stage="the fuzzing"
  sh "$TK_ROOT/scripts/fuzz.sh" "${TK_FUZZ_SECONDS:-20}"
fi

stage="the Windows stage"
sh "$TK_ROOT/scripts/windows.sh"
