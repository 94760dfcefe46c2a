#!/bin/sh
# Cross-builds the suite for 64-bit Windows into build-win/ (installing what is missing), runs
# its tests under Wine and makes the zip to download, build-win/talvek-pbem-<version>-win64.zip.
# Exits non-zero on a failure. Usage: sh scripts/windows.sh
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing cmake make ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest \
  mandoc
build="$TK_ROOT/build-win"
mkdir -p "$build"

# The tests run in a Wine prefix of the build folder's own. Making it starts Wine's server and
# services, which would keep open whatever output they were started with, so the pipes of the
# build and of ctest would never end: they start here with no standard input or output.
WINEPREFIX="$build/wine"
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
fi

tk_build "$build" -DCMAKE_TOOLCHAIN_FILE="$TK_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTK_TESTS=ON -DTK_GTEST_SOURCES=/usr/src/googletest \
  -DTK_WINEPREFIX="$WINEPREFIX"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
(cd "$build" && cpack -G ZIP)
