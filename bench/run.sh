#!/usr/bin/env bash
# The whole-process benchmark: each program run is timed side by side, in one run of this
# script, with the bare process or the plain file tool that does the least the run must do,
# and the table gives the medians and their ratio. Everything runs pinned to one core.
#
#   bash bench/run.sh            build a Release build in build-bench/, then measure
#   RUNS=50 bash bench/run.sh    fewer timed runs of each command (default 201; the scans 21)
#   CPU=3 bash bench/run.sh      pin to core 3 (default: the last core)
#   CHECK_RUNS=3 bash bench/run.sh  fewer pairs of the checks of decks of 200 MB (default 5)
#   TIMER=bash bash bench/run.sh time the viewer and deleter rows with the shell loop even
#                                where hyperfine is installed
#
# What is missing is installed from Debian's packages first. The generator and the deck file
# tests are timed in pairs, the program and its baseline one after the other, by
# bench/pair_timer.cc, which starts each run directly and gives the median of the pairs' ratios.
# The viewer and deleter rows use hyperfine, or without it a loop over bash's microsecond clock.
# Peak memory comes from /usr/bin/time.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build-bench
BIN=$BUILD/bin
RUNS=${RUNS:-201}
SCAN_RUNS=${SCAN_RUNS:-21}
CORES=$(nproc)
CPU=${CPU:-$((CORES - 1))}
SCAN_MB=${SCAN_MB:-200}
CHECK_RUNS=${CHECK_RUNS:-5}
LOOKUPS=1000

say() { printf '%s\n' "$*" >&2; }

# The build tools, the benchmark library and /usr/bin/time are needed; hyperfine is not.
TK_ROOT=$ROOT
# shellcheck source=../scripts/deps.sh
. "$ROOT/scripts/deps.sh"
tk_install_missing cmake g++ make ninja-build libbenchmark-dev time util-linux >&2
TIMER=${TIMER:-hyperfine}
if [ "$TIMER" = hyperfine ]; then
  command -v hyperfine > /dev/null || tk_install_missing hyperfine >&2 || true
  command -v hyperfine > /dev/null || TIMER=bash
fi

say "Building the Release build in $BUILD..."
tk_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTK_TESTS=OFF -DTK_BENCH=ON > /dev/null

# From here on this shell and everything it starts run on one core: a program and its baseline
# then share the same caches and the same neighbours on a machine shared with other work.
taskset -c -p "$CPU" $$ > /dev/null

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

# Two texts without the magic line: the deck file's other lines over and over, and lines of
# 78 x's, grep's best case (no byte of its needle ever occurs, so its skip loop runs at memory
# speed).
# repeat_to FILE: the lines of chunk.txt repeated into FILE, to at least SCAN_MB megabytes.
repeat_to() {
  for ((i = 0; i < 80; i++)); do cat chunk.txt; done > block.txt
  local blocks=$(((SCAN_MB * 1000 * 1000 + $(stat -c %s block.txt) - 1) / $(stat -c %s block.txt)))
  for ((i = 0; i < blocks; i++)); do cat block.txt; done > "$1"
  rm chunk.txt block.txt
}
grep -v -F CoTkDeCk GAME.DEK > chunk.txt
repeat_to BIG.TXT
for ((i = 0; i < 200; i++)); do printf '%s\r\n' xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; done > chunk.txt
repeat_to XS.TXT
printf 'BIG.TXT\n\n' > scan.in
printf 'XS.TXT\n\n' > scan_x.in

# One card removed: the backup and the copy-back both go through the interpreter.
printf 'DECK.DEK\n201\nY\nQ\n' > deleter.in
grep -v -E '^201 ' GAME.DEK > WITHOUT.DEK || true
reset_deck='cp GAME.DEK DECK.DEK; rm -f zolddeck.bak cardnum.del "#Ztktemp.xxx" COPY.BAK'

# The checker's deck file: the deck with one card played, as the deleter leaves it.
grep -v -E '^250 ' GAME.DEK > CHECK.DEK || true

# Decks that hold SCAN_MB megabytes more, each line of it a difference: empty lines among the
# card lines, the Number line over and over after the deck, and lines of text each followed by
# an empty line among the card lines (two differences of two kinds in every five bytes).
scan_lines=$((SCAN_MB * 1000 * 1000 / 2))
# yes ends with SIGPIPE when head has enough, which is no failure here.
lines_of() { (yes "$1" || true) | head -n "$2"; }
{ head -n 80 GAME.DEK; lines_of $'\r' "$scan_lines"; tail -n +81 GAME.DEK; } > EMPTY.DEK
number_line=$(tail -n 1 GAME.DEK | tr -d '\r')
{ cat GAME.DEK; lines_of "$number_line"$'\r' $((SCAN_MB * 1000 * 1000 / (${#number_line} + 2))); } \
  > NUMBERS.DEK
{ head -n 80 GAME.DEK; lines_of $'x\r\n\r' $((scan_lines * 4 / 5)); tail -n +81 GAME.DEK; } \
  > ADDED.DEK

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
check_run "deck file test" scan_x.in tkdkview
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

# Each of them fails, and its report counts every difference and lists the first ones.
for file in EMPTY.DEK NUMBERS.DEK ADDED.DEK; do
  "$BIN/tkdkcheck" "$file" > run.out 2>&1 && status=0 || status=$?
  if [ "$status" -ne 1 ] || ! sed -n 3p run.out | grep -q '^Differences (' ||
    ! tail -n 1 run.out | grep -q "^$file fails: "; then
    say "The check of $file did not fail with its differences counted; its output:"
    head -n 20 run.out >&2
    exit 1
  fi
done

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

# pair_ratio PAIRS PAIR_TIMER_ARGUMENT...: the two medians in milliseconds and the median of the
# pairs' ratios, measured by bench/pair_timer.cc.
pair_ratio() {
  "$BIN/tk_pair_timer" "$@"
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
# row NAME PROGRAM_MS BASELINE_MS TARGET PEAK_KB BASELINE_PEAK_KB [LIMIT_KB [RATIO]]
# The ratio is that of the medians unless the median of the pairs' ratios is given.
row() {
  local name=$1 program=$2 baseline=$3 target=$4 peak=${5:-} baseline_peak=${6:-} limit=${7:-}
  local ratio=${8:-} verdict=met memory=-
  [ -n "$ratio" ] || ratio=$(awk -v p="$program" -v b="$baseline" 'BEGIN { print p / b }')
  ratio=$(awk -v r="$ratio" 'BEGIN { printf "%.2f", r }')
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

say "Timing the generator run against /bin/true in $RUNS pairs on core $CPU..."
read -r gen_ms true_ms gen_ratio < <(pair_ratio "$RUNS" --remove NEW.DEK \
  --in generator.in "$BIN/tkdkgen" -- --in generator.in /bin/true)
row "tkdkgen: seed and name vs /bin/true" "$gen_ms" "$true_ms" 1.3 \
  "$(rm -f NEW.DEK; peak_kb 1 generator.in "$BIN/tkdkgen")" "$(peak_kb 1 generator.in /bin/true)" \
  "" "$gen_ratio"

say "Timing $LOOKUPS viewer lookups against cat of the deck file $LOOKUPS times..."
read -r view_ms cat_ms < <(median_pair "$RUNS" ':' \
  "'$BIN/tkdkview' < viewer.in > /dev/null" \
  "$cat_command > /dev/null")
# shellcheck disable=SC2086 # the cat command's file names are meant to be split
row "tkdkview: $LOOKUPS lookups vs cat of the deck file $LOOKUPS times" "$view_ms" "$cat_ms" 3 \
  "$(peak_kb 1 viewer.in "$BIN/tkdkview")" "$(peak_kb 1 /dev/null $cat_command)"

GREP=$(command -v grep)
# scan_row TEXT INPUT WHAT: the deck file test of TEXT against grep -F -c on it.
scan_row() {
  local text=$1 input=$2 what=$3 scan_ms grep_ms scan_ratio
  say "Timing the deck file test over $SCAN_MB MB of $what against grep in $SCAN_RUNS pairs..."
  read -r scan_ms grep_ms scan_ratio < <(pair_ratio "$SCAN_RUNS" \
    --in "$input" "$BIN/tkdkview" -- "$GREP" -F -c CoTkDeCk "$text")
  row "tkdkview: deck file test of $SCAN_MB MB of $what vs grep -F -c" "$scan_ms" "$grep_ms" 0.95 \
    "$(peak_kb 3 "$input" "$BIN/tkdkview")" "$(peak_kb 3 /dev/null "$GREP" -F -c CoTkDeCk "$text")" \
    $((8 * 1024)) "$scan_ratio"
}
scan_row BIG.TXT scan.in "deck file lines"
scan_row XS.TXT scan_x.in "lines of x"

say "Timing the deleter run that removes one card against two cp runs with sync..."
read -r del_ms cp_ms < <(median_pair "$RUNS" "$reset_deck; cp WITHOUT.DEK '#Ztktemp.xxx'" \
  "'$BIN/tkdkdel' < deleter.in > /dev/null" \
  "cp DECK.DEK COPY.BAK && sync COPY.BAK && cp '#Ztktemp.xxx' DECK.DEK && sync DECK.DEK")
row "tkdkdel: one card removed vs two cp runs, each with sync" "$del_ms" "$cp_ms" 3 \
  "$(eval "$reset_deck"; peak_kb 1 deleter.in "$BIN/tkdkdel")" \
  "$(eval "$reset_deck"; peak_kb 1 /dev/null cp DECK.DEK COPY.BAK)"

say "Timing the check of a deck file against cat of it in $RUNS pairs..."
CAT=$(command -v cat)
read -r check_ms cat_deck_ms check_ratio < <(pair_ratio "$RUNS" \
  "$BIN/tkdkcheck" CHECK.DEK -- "$CAT" CHECK.DEK)
row "tkdkcheck: a deck file with a card played vs cat of it" "$check_ms" "$cat_deck_ms" 2 \
  "$(peak_kb 1 /dev/null "$BIN/tkdkcheck" CHECK.DEK)" "$(peak_kb 1 /dev/null "$CAT" CHECK.DEK)" \
  "" "$check_ratio"

say "Timing the check of $SCAN_MB MB of deck file lines against grep in $SCAN_RUNS pairs..."
read -r big_ms big_grep_ms big_ratio < <(pair_ratio "$SCAN_RUNS" \
  "$BIN/tkdkcheck" BIG.TXT -- "$GREP" -F -c CoTkDeCk BIG.TXT)
row "tkdkcheck: $SCAN_MB MB of deck file lines, no deck file, vs grep -F -c" "$big_ms" \
  "$big_grep_ms" 0.95 "$(peak_kb 3 /dev/null "$BIN/tkdkcheck" BIG.TXT)" \
  "$(peak_kb 3 /dev/null "$GREP" -F -c CoTkDeCk BIG.TXT)" $((8 * 1024)) "$big_ratio"

# check_row FILE WHAT: the check of FILE against grep -c '' on it (the lines it must read), in
# fewer pairs, with peak memory under 64 MB. grep writes its count to a file: given /dev/null as
# its output, GNU grep stops at the first line.
check_row() {
  local file=$1 what=$2 ms grep_ms ratio grep_peak
  say "Timing the check of $what against grep -c '' in $CHECK_RUNS pairs..."
  read -r ms grep_ms ratio < <(pair_ratio "$CHECK_RUNS" "$BIN/tkdkcheck" "$file" -- \
    /bin/sh -c "exec '$GREP' -c '' '$file' > count.txt")
  /usr/bin/time -f %M -o peak.txt "$GREP" -c '' "$file" > count.txt
  grep_peak=$(tail -n 1 peak.txt)
  row "tkdkcheck: $what vs grep -c ''" "$ms" "$grep_ms" 10 \
    "$(peak_kb 1 /dev/null "$BIN/tkdkcheck" "$file")" "$grep_peak" $((64 * 1024)) "$ratio"
}
check_row EMPTY.DEK "a deck with $SCAN_MB MB of empty lines among its card lines"
check_row NUMBERS.DEK "a deck followed by $SCAN_MB MB of its Number line"
check_row ADDED.DEK "a deck with $SCAN_MB MB of lines of text and empty lines among its card lines"

printf '\n| run | program median (ms) | baseline median (ms) | ratio | target | peak memory | result |\n'
printf '|---|---:|---:|---:|---:|---|---|\n'
printf '%s\n' "${rows[@]}"
printf '\n%s, %s, %s cores (load average %s), pinned to core %s, %s\n' "$(hostname)" \
  "$(uname -sr)" "$CORES" "$(cut -d ' ' -f 1-3 /proc/loadavg)" "$CPU" \
  "$([ "$TIMER" = hyperfine ] && hyperfine --version || echo "bash $BASH_VERSION clock")"
exit "$missed"
