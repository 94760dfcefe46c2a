#!/bin/sh
# Runs the examples of the README with the programs of a build folder: the piped generator run
# must give the transcript that the README shows, and the scripting example must run through.
# Usage: readme_test.sh BUILD_FOLDER README
set -u
build="$1"
readme="$2"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tk-readme.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
PATH="$build/bin:$PATH"
export PATH
unset COMSPEC
failures=0

# The transcript is the README's one "```text" block: a "$ " command line, then its output.
awk '/^```text$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$readme" >"$scratch/block"
command="$(head -n 1 "$scratch/block")"
case "$command" in
  '$ '*) ;;
  *) echo "FAILED: the README's transcript does not begin with a command line"; exit 1 ;;
esac
tail -n +2 "$scratch/block" >"$scratch/transcript.expected"
mkdir "$scratch/transcript"
(cd "$scratch/transcript" && sh -c "${command#\$ }") >"$scratch/transcript.actual"
if ! cmp -s "$scratch/transcript.expected" "$scratch/transcript.actual"; then
  echo "FAILED: the README's generator transcript differs from a run"
  diff "$scratch/transcript.expected" "$scratch/transcript.actual"
  failures=$((failures + 1))
fi

# The scripting example is the indented block that begins with "    set -e".
awk '/^    set -e$/ { inside = 1 } inside && !/^    / { exit } inside { print substr($0, 5) }' \
  "$readme" >"$scratch/script.sh"
if [ ! -s "$scratch/script.sh" ]; then
  echo "FAILED: no scripting example in the README"
  exit 1
fi
mkdir "$scratch/script"
(cd "$scratch/script" && sh "$scratch/script.sh") >"$scratch/script.out"
status=$?
printf 'Cards Removed from GAME1.DEK\r\n\r\n250\r\n' >"$scratch/script.expected"
if [ "$status" -ne 0 ] || ! cmp -s "$scratch/script.expected" "$scratch/script.out"; then
  echo "FAILED: the README's scripting example (exit status $status) printed:"
  cat -v "$scratch/script.out"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
