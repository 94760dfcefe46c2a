#!/bin/sh
# Checks the players' texts as they ship: TKPBEM.TXT (the manual that the generator's banner
# names) and the Windows zip's README.TXT are plain ASCII with CR LF line ends, at most 80
# columns; every step of the README's game guide stands in TKPBEM.TXT under its number and
# title, with each command, name and value that the README's step gives; each tkdkseal command
# line of the manual's joint seed section is one that `tkdkseal --help` gives; and
# `cmake --install` puts the manual beside the README.
# Usage: manual_test.sh SOURCE_FOLDER BUILD_FOLDER
set -u
source="$1"
build="$2"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tk-manual.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

manual="$source/TKPBEM.TXT"
for text in "$manual" "$source/packaging/windows/README.TXT"; do
  name="${text#"$source/"}"
  # Every line ends in CR LF: no line feed without its carriage return, no carriage return
  # elsewhere, and the last line ended too.
  LC_ALL=C awk '!/\r$/ || /\r./ { bad = 1 } END { exit bad }' "$text" ||
    fail "$name has a line that does not end in CR LF"
  [ "$(tail -c 2 "$text" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$name does not end in CR LF"
  [ "$(LC_ALL=C tr -d '\r\n -~' <"$text" | wc -c)" -eq 0 ] ||
    fail "$name holds a byte other than printable ASCII and its line ends"
  LC_ALL=C tr -d '\r' <"$text" | awk -v name="$name" \
    'length($0) > 80 { printf "FAILED: %s line %d has %d columns\n", name, NR, length($0); bad = 1 }
     END { exit bad }' || failures=$((failures + 1))
done

# The README's game guide: its numbered steps, each as "N<TAB>title<TAB>text" with the step's
# lines joined and blanks run together.
# The guide ends at the first line after it that is neither a step nor indented.
awk '/^## How a game is played/ { inside = 1; next }
     inside && /^[^0-9 ]/ { exit }
     inside { print }' "$source/README.md" |
  awk '/^[0-9]+\. \*\*/ { if (n) print n "\t" title "\t" text
                          n = $1; sub(/\.$/, "", n)
                          title = $0; sub(/^[0-9]+\. \*\*/, "", title); sub(/\*\*.*/, "", title)
                          text = $0; next }
       n { text = text " " $0 }
       END { if (n) print n "\t" title "\t" text }' | sed 's/  */ /g' >"$scratch/steps"
[ "$(wc -l <"$scratch/steps")" -ge 5 ] || fail "the README's game guide has fewer than five steps"

# The manual's steps, by the same numbers: its text from the line "N. Title" to the next step
# or section, joined and with blanks run together.
tr -d '\r' <"$manual" >"$scratch/manual"
while IFS="$(printf '\t')" read -r number title text; do
  heading="$(grep -n -i -x " *$number\. $title" "$scratch/manual" | head -n 1 | cut -d: -f1)"
  if [ -z "$heading" ]; then
    fail "TKPBEM.TXT has no step \"$number. $title\""
    continue
  fi
  tail -n +"$((heading + 1))" "$scratch/manual" |
    awk '/^ *[0-9]+\. [A-Z]/ || /^[0-9]+\. / { exit } { print }' | tr '\n' ' ' |
    sed 's/  */ /g' >"$scratch/step"
  # Each code span of the README's step: a command, a file name, a value.
  printf '%s\n' "$text" | grep -o '`[^`]*`' | sed 's/^`//; s/`$//' | sort -u |
    while IFS= read -r span; do
      grep -q -F -e "$span" "$scratch/step" ||
        echo "FAILED: step $number of TKPBEM.TXT does not give \"$span\", as the README's does"
    done >>"$scratch/missing"
done <"$scratch/steps"
if [ -s "$scratch/missing" ]; then
  cat "$scratch/missing"
  failures=$((failures + $(wc -l <"$scratch/missing")))
fi

grep -q -F '[TKPBEM.TXT](TKPBEM.TXT)' "$source/README.md" || fail "the README does not point to TKPBEM.TXT"

# Each tkdkseal command line that the listed sections of the manual show (an indented line that
# begins with the program's name, a remark in parentheses after it) is one of the program's
# usage lines: a command that `tkdkseal --help` names, with as many arguments as it takes.
"$build/bin/tkdkseal" --help >"$scratch/help" 2>&1 || fail "tkdkseal --help"
awk '/^(Usage|   or): tkdkseal [a-z]/ { print $3, NF - 3, ($NF ~ /\.\.\.$/) }' "$scratch/help" \
  >"$scratch/usage"
[ "$(wc -l <"$scratch/usage")" -ge 5 ] || fail "tkdkseal --help gives fewer than five commands"
for title in "A Number Neither Player Chooses" "A Sealed Game"; do
  awk -v title="$title" '/^[0-9]+\. / { inside = (substr($0, index($0, " ") + 1) == title); next }
                         inside' "$scratch/manual" >"$scratch/section"
  [ -s "$scratch/section" ] || fail "TKPBEM.TXT has no section \"$title\""
  grep '^  *tkdkseal ' "$scratch/section" | sed 's/  *(.*//' |
    awk -v title="$title" -v usage="$scratch/usage" '
      BEGIN { while ((getline line < usage) > 0) { split(line, f, " "); takes[f[1]] = f[2]
                                                    more[f[1]] = f[3] } }
      { given = NF - 2
        if (!($2 in takes)) reason = "tkdkseal --help names no command " $2
        else if (given < takes[$2] || (given > takes[$2] && !more[$2]))
          reason = "tkdkseal " $2 " takes " takes[$2] (more[$2] ? " or more" : "") " argument" \
                   (takes[$2] == 1 && !more[$2] ? "" : "s")
        else next
        printf "FAILED: \"%s\" in the section \"%s\" of TKPBEM.TXT: %s\n", $0, title, reason
        bad = 1 }
      END { exit bad }' || failures=$((failures + 1))
  [ "$(grep -c '^  *tkdkseal ' "$scratch/section")" -ge 5 ] ||
    fail "the section \"$title\" of TKPBEM.TXT shows fewer than five tkdkseal commands"
done

# The installed tree holds the manual, byte for byte.
if DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
  cmp -s "$manual" "$scratch/stage/usr/share/doc/talvek-pbem/TKPBEM.TXT" ||
    fail "cmake --install does not put TKPBEM.TXT into share/doc/talvek-pbem"
else
  cat "$scratch/install.log"
  fail "cmake --install"
fi

[ "$failures" -eq 0 ]
