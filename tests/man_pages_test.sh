#!/usr/bin/env bash
# Renders every man page as a reader's man would and fails on any warning from the formatter,
# on an empty rendering, or when a page's NAME section does not begin with its program's name.
# The page of the judge front-ends must name every front-end of the build, and no other.
# Usage: man_pages_test.sh <man-page-dir> <front-end-page> <front-end>...
set -u
page_dir=$1 front_end_page=$2
shift 2
front_ends=("$@")
pages=("$page_dir"/*.1)
if [ ! -f "${pages[0]}" ]; then
  echo "no man pages in $page_dir"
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

# The front-ends' names that the page shows a reader, less the pattern chk_rule_<convention>.
named=$(MANWIDTH=80 man -l "$front_end_page" 2>/dev/null | grep -oE '\bchk_[a-z0-9_]+_(icpc|testlib|cms)\b' |
  grep -vE '^chk_rule_[a-z]+$' | sort -u)
if ! naming_difference=$(diff <(printf '%s\n' "${front_ends[@]}" | sort -u) - <<<"$named"); then
  printf 'FAIL: %s does not name the front-ends of the build (<: missing, >: extra)\n%s\n' \
    "$front_end_page" "$naming_difference"
  failures=$((failures + 1))
fi
echo "${#pages[@]} pages rendered, $failures failed"
[ $failures -eq 0 ]
