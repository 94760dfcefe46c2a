#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs each one for the
# given number of seconds on a fresh copy of its seed corpus (one process each, as many at once
# as TK_JOBS allows, else one a core).
# Exits non-zero when a target finds an input that breaks a property or crashes it; the input
# is kept in build-fuzz/findings/. Usage: sh scripts/fuzz.sh <seconds>
set -e
seconds="${1:-60}"
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$TK_ROOT/scripts/deps.sh"
tk_install_missing clang libclang-rt-14-dev
build="$TK_ROOT/build-fuzz"
CC=clang CXX=clang++ tk_build "$build" -DTK_FUZZ=ON -DTK_TESTS=OFF -DTK_SANITIZE=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

rm -rf "$build/corpus" "$build/logs" "$build/findings"
mkdir -p "$build/corpus" "$build/logs" "$build/findings"
pids=""
failed=""
running=0
for binary in "$build"/fuzz/*_fuzz; do
  name="$(basename "$binary" _fuzz)"
  # At most $tk_jobs targets at once: the oldest one is waited for before another starts.
  if [ "$running" -ge "$tk_jobs" ]; then
    set -- $pids
    if ! wait "${1%%:*}"; then failed="$failed ${1#*:}"; fi
    shift
    pids="$*"
    running=$((running - 1))
  fi
  cp -r "$TK_ROOT/fuzz/corpus/$name" "$build/corpus/$name"
  "$binary" "$build/corpus/$name" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" -timeout=10 -rss_limit_mb=2048 \
    >"$build/logs/$name.log" 2>&1 &
  pids="$pids $!:$name"
  running=$((running + 1))
done

for entry in $pids; do
  if ! wait "${entry%%:*}"; then failed="$failed ${entry#*:}"; fi
done
for log in "$build"/logs/*.log; do
  name="$(basename "$log" .log)"
  # The last coverage line and the final statistics of each run.
  printf '%-15s %s | %s\n' "$name" \
    "$(grep -E '^#[0-9]+' "$log" | tail -n 1 | sed 's/  */ /g')" \
    "$(grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | tr '\n' ' ')"
done
if [ -n "$failed" ]; then
  for name in $failed; do
    echo "fuzz target $name found a problem: see $build/logs/$name.log" >&2
    grep -E 'property broken|ERROR: |input \(' "$build/logs/$name.log" | head -n 5 >&2 || true
  done
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a finding"
