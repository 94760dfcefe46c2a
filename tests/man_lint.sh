#!/bin/sh
# Lints each manual page of the suite given on the command line and fails on any warning: with
# mandoc when it is installed, else with groff's own warnings.
status=0
for page in "$@"; do
  if [ ! -f "$page" ]; then
    echo "missing manual page: $page"
    status=1
    continue
  fi
  if command -v mandoc >/dev/null 2>&1; then
    report="$(mandoc -T lint -W warning "$page" 2>&1)" || status=1
  else
    report="$(groff -ww -z -man "$page" 2>&1)" || status=1
  fi
  if [ -n "$report" ]; then
    printf '%s\n' "$report"
    status=1
  fi
done
exit $status
