#!/usr/bin/env bash
# Renders every man page as a reader's man would and fails on any warning from the formatter,
# on an empty rendering, or when a page's NAME section does not begin with its program's name.
# Usage: man_pages_test.sh <man-page-dir>
set -u
pages=("$1"/*.1)
if [ ! -f "${pages[0]}" ]; then
  echo "no man pages in $1"
  exit 1
fi
failures=0
for page in "${pages[@]}"; do
  program=$(basename "$page" .1)
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  if [ -n "$warnings" ]; then
    printf 'FAIL: %s renders with warnings:\n%s\n' "$page" "$warnings"
    failures=$((failures + 1))
  elif ! grep -A1 -x 'NAME' <<<"$rendered" | grep -q "^ *$program  *- "; then
    printf 'FAIL: %s: NAME does not start with "%s - "\n' "$page" "$program"
    failures=$((failures + 1))
  fi
done
echo "${#pages[@]} pages rendered, $failures failed"
[ $failures -eq 0 ]
