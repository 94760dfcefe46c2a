#!/bin/sh
# Makes the Windows zip from a cross-built tree, checks that it is flat and holds what it
# should, every program under 2 MB, then unpacks it and plays a deck with the unpacked programs
# under Wine, as a player would from a command prompt: the generator's deck for the number 1
# and GAME1.DEK has the checksum that the README and README.TXT give, the viewer finds a card,
# the deleter removes it through the system's cmd.exe (COMSPEC) with the backup and the log that
# Linux makes, and README.TXT's undo, copy /Y, puts the backup back in cmd.exe.
# Usage: zip_test.sh BUILD_FOLDER SOURCE_FOLDER CPACK_COMMAND WINE
set -u
build="$1"
source="$2"
cpack="$3"
wine="$4"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tk-zip.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$scratch/package" \
    >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAILED: cpack -G ZIP"
  exit 1
fi
version="$(sed -n 's/^project(talvek_pbem VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
zip="$scratch/package/talvek-pbem-$version-win64.zip"
if [ ! -f "$zip" ]; then
  ls -l "$scratch/package"
  echo "FAILED: cpack made no talvek-pbem-$version-win64.zip"
  exit 1
fi

cat >"$scratch/contents.expected" <<'EOF'
LICENSE.txt
README.TXT
TKPBEM.TXT
tkcmd.exe
tkcmd.html
tkdkcheck.exe
tkdkcheck.html
tkdkdel.exe
tkdkdel.html
tkdkgen.exe
tkdkgen.html
tkdkseal.exe
tkdkseal.html
tkdkview.exe
tkdkview.html
EOF
cmake -E tar tf "$zip" | LC_ALL=C sort >"$scratch/contents"
if ! cmp -s "$scratch/contents.expected" "$scratch/contents"; then
  fail "the zip's files (flat, each once)"
  diff "$scratch/contents.expected" "$scratch/contents"
fi

mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip") || fail "unpacking the zip"
for program in tkdkgen tkdkview tkdkdel tkcmd tkdkcheck tkdkseal; do
  size="$(wc -c <"$scratch/unpacked/$program.exe")"
  [ "$size" -lt 2097152 ] || fail "$program.exe has $size bytes, 2 MB or more"
done
cmp -s "$source/packaging/windows/README.TXT" "$scratch/unpacked/README.TXT" ||
  fail "README.TXT in the zip"
cmp -s "$source/TKPBEM.TXT" "$scratch/unpacked/TKPBEM.TXT" || fail "TKPBEM.TXT in the zip"
cmp -s "$source/LICENSE" "$scratch/unpacked/LICENSE.txt" || fail "LICENSE.txt in the zip"
for page in tkdkgen tkdkview tkdkdel tkcmd tkdkcheck tkdkseal; do
  grep -q "<title>$(echo $page | tr a-z A-Z)(6)</title>" "$scratch/unpacked/$page.html" ||
    fail "$page.html is not its manual page"
done

# Each run gets its answers through standard input, in the folder of the game.
run() {
  program="$1"
  input="$2"
  (cd "$scratch/game" && printf "$input" | "$wine" "$scratch/unpacked/$program.exe")
}
mkdir "$scratch/game"
run tkdkgen '1\nGAME1.DEK\n' >"$scratch/generator.out" || fail "tkdkgen.exe stopped"
checksum="$(sed -n 's/^ *`\([0-9a-f]\{64\}\)`\.$/\1/p' "$source/README.md")"
windows_checksum="$(tr -d '\r' <"$scratch/unpacked/README.TXT" | sed -n 's/^ *\([0-9a-f]\{64\}\)\.$/\1/p')"
set -- $(sha256sum "$scratch/game/GAME1.DEK")
[ -n "$checksum" ] && [ "$1" = "$checksum" ] ||
  fail "GAME1.DEK for the number 1 has the checksum $1, the README gives '$checksum'"
[ "$1" = "$windows_checksum" ] ||
  fail "GAME1.DEK for the number 1 has the checksum $1, README.TXT gives '$windows_checksum'"
cp "$scratch/game/GAME1.DEK" "$scratch/deck.before"

run tkdkview 'GAME1.DEK\nS\n201\n\n' >"$scratch/viewer.out" || fail "tkdkview.exe stopped"
grep -q '^201 ' "$scratch/viewer.out" || fail "tkdkview.exe showed no card at 201"

run tkdkdel 'GAME1.DEK\n201\ny\nq\n' >"$scratch/deleter.out" || fail "tkdkdel.exe stopped"
grep -q 'Deletion Complete' "$scratch/deleter.out" || fail "tkdkdel.exe deleted nothing"
cmp -s "$scratch/deck.before" "$scratch/game/zolddeck.bak" || fail "zolddeck.bak is not the deck"
grep -v '^201 ' "$scratch/deck.before" >"$scratch/deck.expected"
cmp -s "$scratch/deck.expected" "$scratch/game/GAME1.DEK" ||
  fail "GAME1.DEK after the deletion is not the deck without the card at 201"
printf 'Cards Removed from GAME1.DEK\r\n\r\n201\r\n' >"$scratch/log.expected"
cmp -s "$scratch/log.expected" "$scratch/game/cardnum.del" || fail "cardnum.del"

(cd "$scratch/game" && "$wine" "$scratch/unpacked/tkdkcheck.exe" GAME1.DEK) >"$scratch/checker.out" ||
  fail "tkdkcheck.exe did not pass the deck file"
tail -n 1 "$scratch/checker.out" | grep -q '^GAME1.DEK passes: ' || fail "tkdkcheck.exe's outcome"

# The undo that README.TXT gives, as it stands there, in cmd.exe.
undo="$(tr -d '\r' <"$scratch/unpacked/README.TXT" | sed -n 's/^ *\(copy \/Y zolddeck.bak GAME1.DEK\)$/\1/p')"
[ -n "$undo" ] || fail "README.TXT gives no undo with copy /Y"
(cd "$scratch/game" && "$wine" cmd /c "$undo" </dev/null) >/dev/null 2>&1
cmp -s "$scratch/deck.before" "$scratch/game/GAME1.DEK" || fail "README.TXT's undo left GAME1.DEK"
if [ "$failures" -ne 0 ]; then
  for output in generator viewer deleter checker; do
    echo "--- $output:"
    cat -v "$scratch/$output.out"
  done
fi

[ "$failures" -eq 0 ]
