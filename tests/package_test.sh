#!/bin/sh
# Builds the Debian package from a built tree, checks it with lintian and checks what it holds,
# unpacks it into a scratch root and plays a deck there with the unpacked programs: the
# generator writes the deck, the viewer finds a card, the deleter removes it through the
# unpacked interpreter, which it must find from its own location alone, and the checker finds
# the deck honest.
# Usage: package_test.sh BUILD_FOLDER SOURCE_FOLDER CPACK_COMMAND VERSION MAINTAINER
set -u
build="$1"
source="$2"
cpack="$3"
version="$4"
maintainer="$5"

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

# Debian's own checks: no error and no warning (the informational tags are left to taste).
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root privileges' \
    >"$scratch/lintian.out"
  if grep -q '^[EW]: ' "$scratch/lintian.out"; then
    fail "lintian"
    cat "$scratch/lintian.out"
  fi
else
  fail "lintian is not installed (Debian package lintian)"
fi

printf 'Package: talvek-pbem\nVersion: %s\nMaintainer: %s\nSection: games\n' "$version" \
  "$maintainer" >"$scratch/fields.expected"
dpkg-deb -f "$deb" Package Version Maintainer Section >"$scratch/fields"
same "$scratch/fields.expected" "$scratch/fields" "package control fields"
# tkdkseal runs on Debian's libsodium, which the package must name.
dpkg-deb -f "$deb" Depends | grep -Eq '(^|, )libsodium23( |,|$)' ||
  fail "the package does not depend on libsodium23: $(dpkg-deb -f "$deb" Depends)"

cat >"$scratch/contents.expected" <<'EOF'
drwxr-xr-x ./usr/
drwxr-xr-x ./usr/games/
-rwxr-xr-x ./usr/games/tkdkcheck
-rwxr-xr-x ./usr/games/tkdkdel
-rwxr-xr-x ./usr/games/tkdkgen
-rwxr-xr-x ./usr/games/tkdkseal
-rwxr-xr-x ./usr/games/tkdkview
drwxr-xr-x ./usr/libexec/
drwxr-xr-x ./usr/libexec/talvek/
-rwxr-xr-x ./usr/libexec/talvek/tkcmd
drwxr-xr-x ./usr/share/
drwxr-xr-x ./usr/share/doc/
drwxr-xr-x ./usr/share/doc/talvek-pbem/
-rw-r--r-- ./usr/share/doc/talvek-pbem/LICENSE
-rw-r--r-- ./usr/share/doc/talvek-pbem/README.md
-rw-r--r-- ./usr/share/doc/talvek-pbem/TKPBEM.TXT
-rw-r--r-- ./usr/share/doc/talvek-pbem/changelog.gz
-rw-r--r-- ./usr/share/doc/talvek-pbem/copyright
drwxr-xr-x ./usr/share/man/
drwxr-xr-x ./usr/share/man/man6/
-rw-r--r-- ./usr/share/man/man6/tkcmd.6.gz
-rw-r--r-- ./usr/share/man/man6/tkdkcheck.6.gz
-rw-r--r-- ./usr/share/man/man6/tkdkdel.6.gz
-rw-r--r-- ./usr/share/man/man6/tkdkgen.6.gz
-rw-r--r-- ./usr/share/man/man6/tkdkseal.6.gz
-rw-r--r-- ./usr/share/man/man6/tkdkview.6.gz
EOF
dpkg-deb -c "$deb" | awk '$6 != "./" { print $1, $6 }' | sort -k2 >"$scratch/contents"
same "$scratch/contents.expected" "$scratch/contents" "package contents"

root="$scratch/root"
dpkg -x "$deb" "$root" || { echo "FAILED: dpkg -x"; exit 1; }
for page in tkdkgen tkdkview tkdkdel tkcmd tkdkcheck tkdkseal; do
  gzip -dc "$root/usr/share/man/man6/$page.6.gz" >"$scratch/$page.6"
  same "$source/man/$page.6" "$scratch/$page.6" "installed page $page.6"
done
same "$source/README.md" "$root/usr/share/doc/talvek-pbem/README.md" "installed README.md"
same "$source/LICENSE" "$root/usr/share/doc/talvek-pbem/LICENSE" "installed LICENSE"
same "$source/TKPBEM.TXT" "$root/usr/share/doc/talvek-pbem/TKPBEM.TXT" "installed TKPBEM.TXT"
# The copyright file carries LICENSE's text, each line indented, empty ones as " .".
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /' \
  >"$scratch/license.expected"
sed -n '/^ Permission is hereby granted/,$p' "$root/usr/share/doc/talvek-pbem/copyright" \
  >"$scratch/license"
same "$scratch/license.expected" "$scratch/license" "license text of the copyright file"
gzip -dc "$root/usr/share/doc/talvek-pbem/changelog.gz" | head -n 1 >"$scratch/changelog"
printf 'talvek-pbem (%s) unstable; urgency=medium\n' "$version" >"$scratch/changelog.expected"
same "$scratch/changelog.expected" "$scratch/changelog" "changelog entry of this version"
# The programs are stripped, and each tells the package's version.
for program in games/tkdkgen games/tkdkview games/tkdkdel games/tkdkcheck games/tkdkseal \
    libexec/talvek/tkcmd; do
  if readelf -S "$root/usr/$program" | grep -q '\.symtab'; then
    fail "$program is not stripped"
  fi
  "$root/usr/$program" --version >"$scratch/version"
  printf '%s (Talvek PBEM suite) %s\n' "${program##*/}" "$version" >"$scratch/version.expected"
  same "$scratch/version.expected" "$scratch/version" "installed ${program##*/} --version"
done

# Parts of the static libm are linked in; one that used the C library's private symbols (errno,
# say) would tie the package to one exact version of libc6.
for program in games/tkdkgen games/tkdkview games/tkdkdel games/tkdkcheck libexec/talvek/tkcmd; do
  if ! objdump -T "$root/usr/$program" >"$scratch/symbols"; then
    fail "no dynamic symbols read from $program"
  elif grep -q GLIBC_PRIVATE "$scratch/symbols"; then
    fail "${program##*/} uses private symbols of the C library"
  fi
done

# Each dialogue runs twice, with the unpacked program and with the one of the build folder, in
# folders of their own: an installed program behaves as the one that the tests check.
mkdir "$scratch/installed" "$scratch/built"

run "$scratch/installed" "$root/usr/games/tkdkgen" '1\nGAME1.DEK\n' >"$scratch/installed/gen.out"
[ $? -eq 0 ] || fail "installed tkdkgen exit status"
run "$scratch/built" "$build/bin/tkdkgen" '1\nGAME1.DEK\n' >"$scratch/built/gen.out"
same "$scratch/built/gen.out" "$scratch/installed/gen.out" "installed tkdkgen transcript"
same "$scratch/built/GAME1.DEK" "$scratch/installed/GAME1.DEK" "installed tkdkgen deck file"
size="$(wc -c <"$scratch/installed/GAME1.DEK")"
[ "$size" -eq 13341 ] || fail "deck file of seed 1 has $size bytes, not 13341"
cp "$scratch/installed/GAME1.DEK" "$scratch/original.dek"

view_input='GAME1.DEK\nS\n250\n\n'
run "$scratch/installed" "$root/usr/games/tkdkview" "$view_input" >"$scratch/installed/view.out"
[ $? -eq 0 ] || fail "installed tkdkview exit status"
run "$scratch/built" "$build/bin/tkdkview" "$view_input" >"$scratch/built/view.out"
same "$scratch/built/view.out" "$scratch/installed/view.out" "installed tkdkview transcript"
grep '^250 ' "$scratch/original.dek" | tr -d '\r' >"$scratch/card250"
grep -F -f "$scratch/card250" "$scratch/installed/view.out" >/dev/null ||
  fail "installed tkdkview did not show the card at position 250"

delete_input='GAME1.DEK\n250\ny\nq\n'
run "$scratch/installed" "$root/usr/games/tkdkdel" "$delete_input" >"$scratch/installed/del.out"
[ $? -eq 0 ] || fail "installed tkdkdel exit status"
run "$scratch/built" "$build/bin/tkdkdel" "$delete_input" >"$scratch/built/del.out"
same "$scratch/built/del.out" "$scratch/installed/del.out" "installed tkdkdel transcript"
grep -v '^250 ' "$scratch/original.dek" >"$scratch/without250.dek"
same "$scratch/without250.dek" "$scratch/installed/GAME1.DEK" "deck file after the deletion"
same "$scratch/original.dek" "$scratch/installed/zolddeck.bak" "zolddeck.bak"
printf 'Cards Removed from GAME1.DEK\r\n\r\n250\r\n' >"$scratch/cardnum.expected"
same "$scratch/cardnum.expected" "$scratch/installed/cardnum.del" "cardnum.del"

(cd "$scratch/installed" && "$root/usr/games/tkdkcheck" GAME1.DEK) >"$scratch/installed/check.out"
[ $? -eq 0 ] || fail "installed tkdkcheck exit status"
(cd "$scratch/built" && "$build/bin/tkdkcheck" GAME1.DEK) >"$scratch/built/check.out"
same "$scratch/built/check.out" "$scratch/installed/check.out" "installed tkdkcheck report"

# A joint seed between the installed tkdkseal (player A) and the built one (player B): both
# make the same deck file, which the installed tkdkcheck passes.
mkdir "$scratch/seal_a" "$scratch/seal_b"
seal_a="$root/usr/games/tkdkseal"
seal_b="$build/bin/tkdkseal"
{ (cd "$scratch/seal_a" && "$seal_a" new GAME2.DEK A && "$seal_a" seed GAME2.DEK ../commit.txt) &&
  (cd "$scratch/seal_b" && "$seal_b" new GAME2.DEK B && "$seal_b" read GAME2.DEK ../commit.txt &&
    "$seal_b" seed GAME2.DEK ../answer.txt) &&
  (cd "$scratch/seal_a" && "$seal_a" read GAME2.DEK ../answer.txt &&
    "$seal_a" seed GAME2.DEK ../reveal.txt) &&
  (cd "$scratch/seal_b" && "$seal_b" read GAME2.DEK ../reveal.txt); } >"$scratch/seal.out" 2>&1 ||
  { fail "a joint seed with the installed tkdkseal"; cat "$scratch/seal.out"; }
same "$scratch/seal_a/GAME2.DEK" "$scratch/seal_b/GAME2.DEK" "deck files of the joint seed"
(cd "$scratch/seal_a" && "$root/usr/games/tkdkcheck" GAME2.DEK) >/dev/null ||
  fail "tkdkcheck of the joint seed's deck file"

# Without the unpacked interpreter the deleter must not fall back on a tkcmd found along PATH
# or in the current folder: it fails to start one, exactly as with COMSPEC naming a missing
# program, and the deck file stays as it was.
rm "$root/usr/libexec/talvek/tkcmd"
mkdir "$scratch/lost" "$scratch/lost_built"
cp "$scratch/original.dek" "$scratch/lost/GAME1.DEK"
cp "$build/bin/tkcmd" "$scratch/lost/tkcmd"
cp "$scratch/original.dek" "$scratch/lost_built/GAME1.DEK"
(cd "$scratch/lost" && printf "$delete_input" |
  env -u COMSPEC PATH="$build/bin:.:$PATH" "$root/usr/games/tkdkdel") >"$scratch/lost.out"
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
