#!/bin/sh
# Cross-builds the suite for 64-bit Windows into build-win/ (installing what is missing), runs
# its tests under Wine and makes the zip to download, build-win/talvek-pbem-<version>-win64.zip.
# Exits non-zero on a failure. Usage: sh scripts/windows.sh
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing cmake make ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest \
  mandoc g++ libgtest-dev tmux libsodium-dev dpkg-dev autoconf automake libtool
build="$TK_ROOT/build-win"
mkdir -p "$build"

# The tests run in a Wine prefix of the build folder's own. Wine's server and its services
# (started by the first program that needs them) keep open whatever output they were started
# with, so a test's pipe would stay open until they went: here the server is started for the
# whole stage and wineboot starts the services, both with no standard input or output. The
# server stays until this script ends, so that no test starts them again.
WINEPREFIX="$build/wine"
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true' EXIT
trap 'exit 1' INT TERM
wineboot -i </dev/null >/dev/null 2>&1

# tkdkseal's libsodium, cross-built static from Debian's source once and kept in build-win/.
sh "$TK_ROOT/scripts/sodium_win.sh" "$build/sodium"
tk_build "$build" -DCMAKE_TOOLCHAIN_FILE="$TK_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTK_TESTS=ON -DTK_GTEST_SOURCES=/usr/src/googletest \
  -DTK_WINEPREFIX="$WINEPREFIX" -DTK_SODIUM_ROOT="$build/sodium/prefix"
# A test program that Wine fails to start at all is started again by tests/wine/start.sh; a
# test that fails is not run again.
ctest --test-dir "$build" --output-on-failure -j "$tk_jobs"

# The programs at a real console: each runs under Wine in a tmux window, typed at and read back
# by a test of the Linux build, whose programs give the screens to compare with (scripts/test.sh
# has built it; this builds it when it is missing).
tk_build "$TK_ROOT/build" -DTK_TESTS=ON -DTK_SANITIZE=OFF
TK_WINDOWS_BUILD="$build" "$TK_ROOT/build/tests/wine_console_tests"
# A joint seed between a Linux player and a Windows one, through mail files.
sh "$TK_ROOT/tests/seal_across_test.sh" "$TK_ROOT/build/bin" "$build/bin"
(cd "$build" && cpack -G ZIP)
