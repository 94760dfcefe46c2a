#!/bin/sh
# A joint seed between a player on Linux and one on Windows (the cross-built tkdkseal.exe under
# Wine), each in a folder of his own, the mails passed as files with CR LF line ends as a
# Windows mail program writes them; then the other way round. Both players must get the same
# number and byte-identical deck files, which tkdkcheck passes.
# Usage: seal_across_test.sh LINUX_BIN_FOLDER WINDOWS_BIN_FOLDER (WINEPREFIX set by the caller)
set -u
linux_bin="$(cd "$1" && pwd)" || exit 1
windows_bin="$(cd "$2" && pwd)" || exit 1
linux="$linux_bin/tkdkseal"
windows="$windows_bin/tkdkseal.exe"
checker="$linux_bin/tkdkcheck"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tk-seal.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# Runs player $1's program ("linux" or "windows") in his folder with the arguments that follow.
play() {
  who="$1"
  shift
  if [ "$who" = linux ]; then
    (cd "$scratch/$who" && "$linux" "$@")
  else
    (cd "$scratch/$who" && WINEDEBUG=-all wine "$windows" "$@")
  fi
}

# Hands the file $3 from player $1's folder to player $2's.
mail() {
  cp "$scratch/$1/$3" "$scratch/$2/$3"
}

exchange() {
  a="$1"
  b="$2"
  rm -rf "$scratch/linux" "$scratch/windows"
  mkdir "$scratch/linux" "$scratch/windows"
  play "$a" new GAME1.DEK A >/dev/null || fail "$a: new A"
  play "$b" new GAME1.DEK B >/dev/null || fail "$b: new B"
  play "$a" seed GAME1.DEK commit.txt >/dev/null || fail "$a: seed (COMMIT)"
  mail "$a" "$b" commit.txt
  play "$b" read GAME1.DEK commit.txt >/dev/null || fail "$b: read the COMMIT"
  play "$b" seed GAME1.DEK answer.txt >/dev/null || fail "$b: seed (ANSWER)"
  # As a Windows mail program would pass it on: CR LF line ends and a quoting reply.
  sed 's/^/> /; s/$/\r/' "$scratch/$b/answer.txt" >"$scratch/$a/answer.txt"
  play "$a" read GAME1.DEK answer.txt >"$scratch/$a/read.out" || fail "$a: read the ANSWER"
  play "$a" seed GAME1.DEK reveal.txt >/dev/null || fail "$a: seed (REVEAL)"
  mail "$a" "$b" reveal.txt
  play "$b" read GAME1.DEK reveal.txt >"$scratch/$b/read.out" || fail "$b: read the REVEAL"
  number_a="$(tr -d '\r' <"$scratch/$a/read.out" | sed -n 's/^The seed number for the generator: //p')"
  number_b="$(tr -d '\r' <"$scratch/$b/read.out" | sed -n 's/^The seed number for the generator: //p')"
  [ -n "$number_a" ] && [ "$number_a" = "$number_b" ] ||
    fail "A ($a) got the number '$number_a', B ($b) '$number_b'"
  cmp -s "$scratch/linux/GAME1.DEK" "$scratch/windows/GAME1.DEK" ||
    fail "the deck files of A ($a) and B ($b) differ"
  for side in linux windows; do
    (cd "$scratch/$side" && "$checker" GAME1.DEK) >/dev/null || fail "tkdkcheck of $side's deck"
  done
}

exchange linux windows
exchange windows linux
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the joint seed across Linux and Windows failed"
  exit 1
fi
echo "joint seed across Linux and Windows: the same number and deck file both ways"
