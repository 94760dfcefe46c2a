#!/bin/sh
# Fails, naming the files, when a C++ source of the suite is not laid out as the root
# .clang-format says; run with --fix to lay them out in place instead.
set -e
TK_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$TK_ROOT"
if [ -d .git ] || [ -f .git ]; then
  files="$(git ls-files '*.cc' '*.h')"
else
  files="$(find common generator viewer deleter tkcmd checker tests fuzz bench -name '*.cc' -o -name '*.h' 2>/dev/null)"
fi
if [ "$1" = "--fix" ]; then
  echo "$files" | xargs clang-format -i
  exit 0
fi
unformatted=""
for file in $files; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted="$unformatted $file"
  fi
done
if [ -n "$unformatted" ]; then
  echo "Not formatted as .clang-format says (run sh scripts/check_format.sh --fix):" >&2
  for file in $unformatted; do echo "  $file" >&2; done
  exit 1
fi
echo "format: every C++ source is laid out as .clang-format says"
