#!/bin/sh
# Runs the examples of tkdkcheck(6) with the programs of a build folder: in a scratch folder
# that holds the files the page speaks of, each "$ " line of an example block is run, and what
# it prints must be the lines that follow it in the page.
# Usage: man_examples_test.sh BUILD_FOLDER PAGE
set -u
build="$1"
page="$2"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tk-man.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
PATH="$build/bin:$PATH"
export PATH
unset COMSPEC
cd "$scratch" || exit 1

# The files of the examples: a deck from which the deleter removed two cards, the other
# player's copy without carriage returns, a copy one card ahead, one edited by hand, a text
# that is no deck file, and a reply that quoted the deck.
printf '1\nGAME1.DEK\n' | tkdkgen >/dev/null || exit 1
printf 'GAME1.DEK\n250\ny\nA5H\ny\nq\n' | tkdkdel >/dev/null || exit 1
tr -d '\r' <GAME1.DEK >THEIRS.DEK
grep -v '^201 ' GAME1.DEK >AHEAD.DEK
sed 's/^315 /316 /' GAME1.DEK >EDITED.DEK
printf 'buy more cards\n' >TODO
sed 's/^/> /' GAME1.DEK >REPLY.DEK

# The example blocks of the EXAMPLES section, roff escapes undone; a line "@@" ends a block.
awk '/^\.SH EXAMPLES/ { examples = 1; next } /^\.SH / { examples = 0 }
     examples && /^\.EX$/ { inside = 1; next } examples && /^\.EE$/ { inside = 0; print "@@"; next }
     inside { gsub(/\\-/, "-"); gsub(/\\\(aq/, "\047"); gsub(/\\e/, "\\"); print }' \
  "$page" >blocks
if ! grep -q '^\$ ' blocks; then
  echo "FAILED: no examples in $page"
  exit 1
fi

failures=0
command=""
: >expected
check() {
  [ -n "$command" ] || return 0
  sh -c "$command" >actual 2>&1
  if ! cmp -s expected actual; then
    echo "FAILED: $command"
    diff expected actual
    failures=$((failures + 1))
  fi
  command=""
  : >expected
}
while IFS= read -r line; do
  case "$line" in
    '$ '*) check; command="${line#\$ }" ;;
    @@) check ;;
    *) printf '%s\n' "$line" >>expected ;;
  esac
done <blocks
[ "$failures" -eq 0 ]
