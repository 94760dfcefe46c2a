#!/bin/sh
# Runs a Windows test program under Wine: the command that CTest puts before each one. Under
# load Wine now and then fails to start a program at all: it ends at once with a failure,
# having printed nothing. Only then is the program started again (three starts in all); a
# program that printed anything has run, and its result stands.
# Usage: start.sh WINE PROGRAM [ARGUMENTS...]
wine="$1"
shift
output="$(mktemp "${TMPDIR:-/tmp}/tk-wine.XXXXXX")" || exit 1
errors="$(mktemp "${TMPDIR:-/tmp}/tk-wine.XXXXXX")" || { rm -f "$output"; exit 1; }
trap 'rm -f "$output" "$errors"' EXIT
for attempt in 1 2 3; do
  "$wine" "$@" >"$output" 2>"$errors"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ] || [ -s "$errors" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  echo "start.sh: Wine did not start $1 (status $status, no output); starting it again" >&2
  sleep 1
done
cat "$output"
cat "$errors" >&2
exit "$status"
