#!/bin/sh
# Builds the Debian package from a built tree, checks what it holds, unpacks it into a scratch
# root and plays a deck there with the unpacked programs: the generator writes the deck, the
# viewer finds a card, and the deleter removes it through the unpacked interpreter, which it
# must find from its own location alone.
# Usage: package_test.sh BUILD_FOLDER SOURCE_FOLDER CPACK_COMMAND
set -u
build="$1"
source="$2"
cpack="$3"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tk-package.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# Compares the file $2 with the expected file $1 and shows the difference on a mismatch.
same() {
  if ! cmp -s "$1" "$2"; then
    fail "$3"
    diff "$1" "$2" | head -40
  fi
}

# The programs' answers come through standard input in every run; COMSPEC is unset, so the
# deleter has to find its interpreter by itself.
run() {
  folder="$1"
  program="$2"
  input="$3"
  (cd "$folder" && printf "$input" | env -u COMSPEC "$program")
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" \
    >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAILED: cpack -G DEB"
  exit 1
fi
set -- "$scratch"/package/*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
  ls -l "$scratch/package"
  echo "FAILED: cpack made no single .deb file"
  exit 1
fi
deb="$1"

cat >"$scratch/fields.expected" <<'EOF'
Package: talvek-pbem
Maintainer: The Talvek PBEM suite developers
Section: games
EOF
dpkg-deb -f "$deb" Package Maintainer Section >"$scratch/fields"
same "$scratch/fields.expected" "$scratch/fields" "package control fields"

cat >"$scratch/contents.expected" <<'EOF'
drwxr-xr-x ./usr/
drwxr-xr-x ./usr/bin/
-rwxr-xr-x ./usr/bin/tkdkdel
-rwxr-xr-x ./usr/bin/tkdkgen
-rwxr-xr-x ./usr/bin/tkdkview
drwxr-xr-x ./usr/libexec/
drwxr-xr-x ./usr/libexec/talvek/
-rwxr-xr-x ./usr/libexec/talvek/tkcmd
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/talvek-pbem/
-rw-r--r-- ./usr/share/doc/talvek-pbem/LICENSE
-rw-r--r-- ./usr/share/doc/talvek-pbem/README.md
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man6/
-rw-r--r-- ./usr/share/man/man6/tkcmd.6
-rw-r--r-- ./usr/share/man/man6/tkdkdel.6
-rw-r--r-- ./usr/share/man/man6/tkdkgen.6
-rw-r--r-- ./usr/share/man/man6/tkdkview.6
EOF
dpkg-deb -c "$deb" | awk '$6 != "./" { print $1, $6 }' | sort -k2 >"$scratch/contents"
same "$scratch/contents.expected" "$scratch/contents" "package contents"

root="$scratch/root"
dpkg -x "$deb" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
for page in tkdkgen tkdkview tkdkdel tkcmd; do
  same "$source/man/$page.6" "$root/usr/share/man/man6/$page.6" "installed page $page.6"
done
same "$source/README.md" "$root/usr/share/doc/talvek-pbem/README.md" "installed README.md"
same "$source/LICENSE" "$root/usr/share/doc/talvek-pbem/LICENSE" "installed LICENSE"

# Parts of the static libm are linked in; one that used the C library's private symbols (errno,
# say) would tie the package to one exact version of libc6.
for program in "$root/usr/bin/tkdkgen" "$root/usr/bin/tkdkview" "$root/usr/bin/tkdkdel" \
    "$root/usr/libexec/talvek/tkcmd"; do
  if objdump -T "$program" | grep -q GLIBC_PRIVATE; then
    fail "$(basename "$program") uses private symbols of the C library"
  fi
done

# Each dialogue runs twice, with the unpacked program and with the one of the build folder, in
# folders of their own: an installed program behaves as the one that the tests check.
mkdir "$scratch/installed" "$scratch/built"

run "$scratch/installed" "$root/usr/bin/tkdkgen" '1\nGAME1.DEK\n' >"$scratch/installed/gen.out"
[ $? -eq 0 ] || fail "installed tkdkgen exit status"
run "$scratch/built" "$build/bin/tkdkgen" '1\nGAME1.DEK\n' >"$scratch/built/gen.out"
same "$scratch/built/gen.out" "$scratch/installed/gen.out" "installed tkdkgen transcript"
same "$scratch/built/GAME1.DEK" "$scratch/installed/GAME1.DEK" "installed tkdkgen deck file"
size="$(wc -c <"$scratch/installed/GAME1.DEK")"
[ "$size" -eq 13341 ] || fail "deck file of seed 1 has $size bytes, not 13341"
cp "$scratch/installed/GAME1.DEK" "$scratch/original.dek"

view_input='GAME1.DEK\nS\n250\n\n'
run "$scratch/installed" "$root/usr/bin/tkdkview" "$view_input" >"$scratch/installed/view.out"
[ $? -eq 0 ] || fail "installed tkdkview exit status"
run "$scratch/built" "$build/bin/tkdkview" "$view_input" >"$scratch/built/view.out"
same "$scratch/built/view.out" "$scratch/installed/view.out" "installed tkdkview transcript"
grep '^250 ' "$scratch/original.dek" | tr -d '\r' >"$scratch/card250"
grep -F -f "$scratch/card250" "$scratch/installed/view.out" >/dev/null ||
  fail "installed tkdkview did not show the card at position 250"

delete_input='GAME1.DEK\n250\ny\nq\n'
run "$scratch/installed" "$root/usr/bin/tkdkdel" "$delete_input" >"$scratch/installed/del.out"
[ $? -eq 0 ] || fail "installed tkdkdel exit status"
run "$scratch/built" "$build/bin/tkdkdel" "$delete_input" >"$scratch/built/del.out"
same "$scratch/built/del.out" "$scratch/installed/del.out" "installed tkdkdel transcript"
grep -v '^250 ' "$scratch/original.dek" >"$scratch/without250.dek"
same "$scratch/without250.dek" "$scratch/installed/GAME1.DEK" "deck file after the deletion"
same "$scratch/original.dek" "$scratch/installed/zolddeck.bak" "zolddeck.bak"
printf 'Cards Removed from GAME1.DEK\r\n\r\n250\r\n' >"$scratch/cardnum.expected"
same "$scratch/cardnum.expected" "$scratch/installed/cardnum.del" "cardnum.del"

# Without the unpacked interpreter the deleter must not fall back on a tkcmd found along PATH
# or in the current folder: it fails to start one, exactly as with COMSPEC naming a missing
# program, and the deck file stays as it was.
rm "$root/usr/libexec/talvek/tkcmd"
mkdir "$scratch/lost" "$scratch/lost_built"
cp "$scratch/original.dek" "$scratch/lost/GAME1.DEK"
cp "$build/bin/tkcmd" "$scratch/lost/tkcmd"
cp "$scratch/original.dek" "$scratch/lost_built/GAME1.DEK"
(cd "$scratch/lost" && printf "$delete_input" |
  env -u COMSPEC PATH="$build/bin:.:$PATH" "$root/usr/bin/tkdkdel") >"$scratch/lost.out"
[ $? -eq 1 ] || fail "tkdkdel without its interpreter did not stop with status 1"
(cd "$scratch/lost_built" && printf "$delete_input" |
  COMSPEC="$scratch/no-such-interpreter" "$build/bin/tkdkdel") >"$scratch/lost_built.out"
same "$scratch/lost_built.out" "$scratch/lost.out" "tkdkdel transcript without an interpreter"
same "$scratch/original.dek" "$scratch/lost/GAME1.DEK" "deck file without an interpreter"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checked: $(basename "$deb")"
