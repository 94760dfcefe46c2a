#!/bin/sh
# Cross-builds libsodium as a static library for 64-bit Windows from Debian's own source package
# of the version that this machine's libsodium-dev has, into "$1" (build-win/sodium by default),
# and keeps it there: a second run that finds the library done does nothing. The source comes
# from `apt-get source` with a private sources list that holds the deb-src lines of the archives
# apt already uses; the system's apt configuration is left alone.
# Usage: sh scripts/sodium_win.sh [FOLDER]
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
folder="${1:-$TK_ROOT/build-win/sodium}"
prefix="$folder/prefix"
if [ -f "$prefix/lib/libsodium.a" ] && [ -f "$prefix/include/sodium.h" ]; then
  exit 0
fi
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
prefix="$folder/prefix"
apt_dir="$folder/apt"
rm -rf "$apt_dir" "$folder/source"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" \
  "$folder/source"

# The archives that the system's binary packages come from, as deb-src lines.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  sort -u | while read -r uri release component; do
  echo "deb-src $uri $release $component"
done >"$apt_dir/sources.list"
if [ ! -s "$apt_dir/sources.list" ]; then
  echo "sodium_win.sh: apt names no archive to take libsodium's source from" >&2
  exit 1
fi
set -- -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/parts" \
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
  -o Debug::NoLocking=1 -o APT::Sandbox::User=root
apt-get "$@" -q update >/dev/null
# The version of the library the Linux build links, so both systems run the same code.
version="$(dpkg-query -W -f='${Version}' libsodium-dev 2>/dev/null || true)"
(cd "$folder/source" && apt-get "$@" -q --only-source source "libsodium${version:+=$version}" \
  >/dev/null)
src="$(find "$folder/source" -mindepth 1 -maxdepth 1 -type d -name 'libsodium-*' | head -n 1)"
if [ -z "$src" ]; then
  echo "sodium_win.sh: apt-get source gave no libsodium folder" >&2
  exit 1
fi
# The release tag's tree has no configure script; Debian's build makes it with autoreconf too.
(cd "$src" && autoreconf -fi >"$folder/autoreconf.log" 2>&1) || {
  tail -n 30 "$folder/autoreconf.log" >&2
  exit 1
}
mkdir -p "$folder/build"
cd "$folder/build"
"$src/configure" --host=x86_64-w64-mingw32 --prefix="$prefix" --disable-shared --enable-static \
  --disable-dependency-tracking --with-pic CC=x86_64-w64-mingw32-gcc-posix \
  CFLAGS="-O2" >configure.log 2>&1 || {
  tail -n 30 configure.log >&2
  exit 1
}
make -j "${TK_JOBS:-6}" >make.log 2>&1 || {
  tail -n 30 make.log >&2
  exit 1
}
make install >install.log 2>&1
test -f "$prefix/lib/libsodium.a"
