#!/usr/bin/env bash
# The whole-process benchmark: each program run is timed side by side, in one run of this
# script, with the bare process or the plain file tool that does the least the run must do,
# and the table gives the medians and their ratio.
#
#   bash bench/run.sh            build a Release build in build-bench/, then measure
#   RUNS=50 bash bench/run.sh    fewer timed runs of each command (default 200; the scan 20)
#   TIMER=bash bash bench/run.sh time with the shell loop even where hyperfine is installed
#
# What is missing is installed from Debian's packages first. Timing uses hyperfine; without
# it, a loop over bash's microsecond clock. Peak memory comes from /usr/bin/time.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
BIN=$BUILD/bin
RUNS=${RUNS:-200}
SCAN_RUNS=${SCAN_RUNS:-20}
SCAN_MB=${SCAN_MB:-200}
LOOKUPS=1000

say() { printf '%s\n' "$*" >&2; }

# The build tools, the benchmark library and /usr/bin/time are needed; hyperfine is not.
TK_ROOT=$ROOT
# shellcheck source=../scripts/deps.sh
. "$ROOT/scripts/deps.sh"
tk_install_missing cmake g++ make ninja-build libbenchmark-dev time >&2
TIMER=${TIMER:-hyperfine}
if [ "$TIMER" = hyperfine ]; then
  command -v hyperfine > /dev/null || tk_install_missing hyperfine >&2 || true
  command -v hyperfine > /dev/null || TIMER=bash
fi

say "Building the Release build in $BUILD..."
tk_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTK_TESTS=OFF -DTK_BENCH=ON > /dev/null

WORK=$(mktemp -d /tmp/tk_bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
# The deleter finds its interpreter beside itself, the one of this build.
unset COMSPEC

# ---- The files and the scripted answers ------------------------------------------------------
printf '1234\nGAME.DEK\n' | "$BIN/tkdkgen" > /dev/null
printf '4321\nNEW.DEK\n' > generator.in

{
  printf 'GAME.DEK\nS\n'
  for ((i = 0; i < LOOKUPS; i++)); do
    if ((i % 2 == 0)); then printf '%d\n' $((201 + i % 162)); else printf 'A%dH\n' $((1 + i % 162)); fi
  done
  printf '\n'
} > viewer.in
cat_command="cat"
for ((i = 0; i < LOOKUPS; i++)); do cat_command+=" GAME.DEK"; done

# A text file without the magic line: the deck file's other lines over and over.
grep -v -F CoTkDeCk GAME.DEK > chunk.txt
for ((i = 0; i < 80; i++)); do cat chunk.txt; done > block.txt
blocks=$(((SCAN_MB * 1000 * 1000 + $(stat -c %s block.txt) - 1) / $(stat -c %s block.txt)))
for ((i = 0; i < blocks; i++)); do cat block.txt; done > BIG.TXT
rm chunk.txt block.txt
printf 'BIG.TXT\n\n' > scan.in

# One card removed: the backup and the copy-back both go through the interpreter.
printf 'DECK.DEK\n201\nY\nQ\n' > deleter.in
grep -v -E '^201 ' GAME.DEK > WITHOUT.DEK || true
reset_deck='cp GAME.DEK DECK.DEK; rm -f zolddeck.bak cardnum.del "#Ztktemp.xxx" COPY.BAK'

# The checker's deck file: the deck with one card played, as the deleter leaves it.
grep -v -E '^250 ' GAME.DEK > CHECK.DEK || true

# Every scripted run must end as a normal run does.
check_run() {
  local what=$1 input=$2 program=$3
  if ! "$BIN/$program" < "$input" > run.out 2>&1; then
    say "The $what run did not end normally; its output:"
    cat run.out >&2
    exit 1
  fi
}
rm -f NEW.DEK
check_run generator generator.in tkdkgen
check_run viewer viewer.in tkdkview
check_run "deck file test" scan.in tkdkview
eval "$reset_deck"
check_run deleter deleter.in tkdkdel
if ! cmp -s DECK.DEK WITHOUT.DEK; then
  say "The deleter run did not leave the deck file without card 201."
  exit 1
fi
# The checker passes the deck file with its card played, and finds the large text no deck file.
if ! "$BIN/tkdkcheck" CHECK.DEK > run.out 2>&1 ||
  ! tail -n 1 run.out | grep -q '^CHECK.DEK passes: '; then
  say "The check of the deck file did not pass; its output:"
  cat run.out >&2
  exit 1
fi
"$BIN/tkdkcheck" BIG.TXT > run.out 2>&1 && status=0 || status=$?
if [ "$status" -ne 2 ] || ! grep -q '^BIG.TXT cannot be checked: it is not a deck file' run.out; then
  say "The check of the large text did not end with status 2 and \"not a deck file\"; its output:"
  cat run.out >&2
  exit 1
fi

# ---- Timing ----------------------------------------------------------------------------------
# median_pair RUNS PREPARE COMMAND_A COMMAND_B: prints the two medians in milliseconds.
median_pair() {
  local runs=$1 prepare=$2 a=$3 b=$4
  if [ "$TIMER" = hyperfine ]; then
    hyperfine --style none --warmup 3 --runs "$runs" --ignore-failure --prepare "$prepare" \
      --export-csv times.csv "$a" "$b" > /dev/null 2>&1
    # command,mean,stddev,median,user,system,min,max (seconds); commands are quoted when they
    # hold a comma, so the median is taken from the end of the line.
    awk -F, 'NR > 1 { printf "%.3f ", $(NF - 4) * 1000 } END { print "" }' times.csv
  else
    local fa=() fb=() i t0 t1
    for ((i = 0; i < runs + 3; i++)); do
      eval "$prepare"
      t0=$EPOCHREALTIME; eval "$a" || true; t1=$EPOCHREALTIME
      ((i < 3)) || fa+=("$(awk -v s="$t0" -v e="$t1" 'BEGIN { print (e - s) * 1000 }')")
      eval "$prepare"
      t0=$EPOCHREALTIME; eval "$b" || true; t1=$EPOCHREALTIME
      ((i < 3)) || fb+=("$(awk -v s="$t0" -v e="$t1" 'BEGIN { print (e - s) * 1000 }')")
    done
    for list in a b; do
      local -n values="f$list"
      printf '%s\n' "${values[@]}" | sort -g |
        awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                               printf "%.3f ", m }'
    done
    echo
  fi
}

# peak_kb RUNS INPUT PROGRAM ARGUMENT...: the highest peak resident size, in kilobytes, over a
# few runs of the program itself (no shell between).
peak_kb() {
  local runs=$1 input=$2 peak=0 kb i
  shift 2
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f %M -o peak.txt "$@" < "$input" > /dev/null 2>&1 || true
    kb=$(tail -n 1 peak.txt)
    ((kb > peak)) && peak=$kb
  done
  echo "$peak"
}

megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

rows=()
missed=0
# row NAME PROGRAM_MS BASELINE_MS TARGET PEAK_KB BASELINE_PEAK_KB [LIMIT_KB]
row() {
  local name=$1 program=$2 baseline=$3 target=$4 peak=${5:-} baseline_peak=${6:-} limit=${7:-}
  local ratio verdict=met memory=-
  ratio=$(awk -v p="$program" -v b="$baseline" 'BEGIN { printf "%.2f", p / b }')
  awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }' || verdict="missed (time)"
  if [ -n "$peak" ]; then
    memory="$(megabytes "$peak") (baseline $(megabytes "$baseline_peak"))"
  fi
  if [ -n "$limit" ]; then
    memory+=", under $(megabytes "$limit")"
    if ((peak >= limit)); then
      [ "$verdict" = met ] && verdict="missed (memory)" || verdict="missed (time, memory)"
    fi
  fi
  [ "$verdict" = met ] || missed=1
  rows+=("| $name | $program | $baseline | ${ratio}x | ${target}x | $memory | $verdict |")
}

say "Timing the generator run against /bin/true ($RUNS runs each)..."
read -r gen_ms true_ms < <(median_pair "$RUNS" 'rm -f NEW.DEK' \
  "'$BIN/tkdkgen' < generator.in > /dev/null" \
  "/bin/true < generator.in > /dev/null")
row "tkdkgen: seed and name vs /bin/true" "$gen_ms" "$true_ms" 2 \
  "$(rm -f NEW.DEK; peak_kb 1 generator.in "$BIN/tkdkgen")" "$(peak_kb 1 generator.in /bin/true)"

say "Timing $LOOKUPS viewer lookups against cat of the deck file $LOOKUPS times..."
read -r view_ms cat_ms < <(median_pair "$RUNS" ':' \
  "'$BIN/tkdkview' < viewer.in > /dev/null" \
  "$cat_command > /dev/null")
# shellcheck disable=SC2086 # the cat command's file names are meant to be split
row "tkdkview: $LOOKUPS lookups vs cat of the deck file $LOOKUPS times" "$view_ms" "$cat_ms" 3 \
  "$(peak_kb 1 viewer.in "$BIN/tkdkview")" "$(peak_kb 1 /dev/null $cat_command)"

say "Timing the deck file test over $SCAN_MB MB against grep ($SCAN_RUNS runs each)..."
read -r scan_ms grep_ms < <(median_pair "$SCAN_RUNS" ':' \
  "'$BIN/tkdkview' < scan.in > /dev/null" \
  "grep -F -c CoTkDeCk BIG.TXT > /dev/null")
scan_kb=$(peak_kb 3 scan.in "$BIN/tkdkview")
grep_kb=$(peak_kb 3 /dev/null grep -F -c CoTkDeCk BIG.TXT)
row "tkdkview: deck file test of a $SCAN_MB MB text vs grep -F -c" "$scan_ms" "$grep_ms" 1.5 \
  "$scan_kb" "$grep_kb" $((8 * 1024))

say "Timing the deleter run that removes one card against two cp runs with sync..."
read -r del_ms cp_ms < <(median_pair "$RUNS" "$reset_deck; cp WITHOUT.DEK '#Ztktemp.xxx'" \
  "'$BIN/tkdkdel' < deleter.in > /dev/null" \
  "cp DECK.DEK COPY.BAK && sync COPY.BAK && cp '#Ztktemp.xxx' DECK.DEK && sync DECK.DEK")
row "tkdkdel: one card removed vs two cp runs, each with sync" "$del_ms" "$cp_ms" 3 \
  "$(eval "$reset_deck"; peak_kb 1 deleter.in "$BIN/tkdkdel")" \
  "$(eval "$reset_deck"; peak_kb 1 /dev/null cp DECK.DEK COPY.BAK)"

say "Timing the check of a deck file against cat of it..."
read -r check_ms cat_deck_ms < <(median_pair "$RUNS" ':' \
  "'$BIN/tkdkcheck' CHECK.DEK > /dev/null" \
  "cat CHECK.DEK > /dev/null")
row "tkdkcheck: a deck file with a card played vs cat of it" "$check_ms" "$cat_deck_ms" 2 \
  "$(peak_kb 1 /dev/null "$BIN/tkdkcheck" CHECK.DEK)" "$(peak_kb 1 /dev/null cat CHECK.DEK)"

say "Timing the check of the $SCAN_MB MB text against grep ($SCAN_RUNS runs each)..."
read -r big_ms big_grep_ms < <(median_pair "$SCAN_RUNS" ':' \
  "'$BIN/tkdkcheck' BIG.TXT > /dev/null" \
  "grep -F -c CoTkDeCk BIG.TXT > /dev/null")
row "tkdkcheck: a $SCAN_MB MB text that is no deck file vs grep -F -c" "$big_ms" "$big_grep_ms" 1.5 \
  "$(peak_kb 3 /dev/null "$BIN/tkdkcheck" BIG.TXT)" "$grep_kb" $((8 * 1024))

printf '\n| run | program median (ms) | baseline median (ms) | ratio | target | peak memory | result |\n'
printf '|---|---:|---:|---:|---:|---|---|\n'
printf '%s\n' "${rows[@]}"
printf '\n%s, %s cores, %s\n' "$(uname -sr)" "$(nproc)" \
  "$([ "$TIMER" = hyperfine ] && hyperfine --version || echo "bash $BASH_VERSION clock")"
exit "$missed"
