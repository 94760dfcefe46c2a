#!/bin/sh
# Lints each manual page of the suite given on the command line and fails on any warning: with
# mandoc when it is installed, else with groff's own warnings. Each page must also fit an
# 80-column terminal: no line of it, rendered at width 80, may be wider.
status=0
for page in "$@"; do
  if [ ! -f "$page" ]; then
    echo "missing manual page: $page"
    status=1
    continue
  fi
  if command -v mandoc >/dev/null 2>&1; then
    report="$(mandoc -T lint -W warning "$page" 2>&1)" || status=1
    rendered="$(mandoc -T ascii -O width=80 "$page")" || status=1
  else
    report="$(groff -ww -z -man "$page" 2>&1)" || status=1
    rendered="$(groff -man -T ascii -r LL=80n -P -cbou "$page")" || status=1
  fi
  if [ -n "$report" ]; then
    printf '%s\n' "$report"
    status=1
  fi
  # Bold and underlined letters are drawn with backspaces, which take no column.
  wide="$(printf '%s\n' "$rendered" | sed 's/.\x08//g' |
    awk 'length > 80 { printf "%d columns: %s\n", length, $0 }')"
  if [ -n "$wide" ]; then
    printf '%s: lines wider than 80 columns:\n%s\n' "$page" "$wide"
    status=1
  fi
done
exit $status
