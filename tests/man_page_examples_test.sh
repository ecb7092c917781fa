#!/usr/bin/env bash
# Judges every example pair of a checker's man page with the real program, in a private /tmp,
# and fails when the verdict is not the one the page states: the pairs under "Accepted" and
# the run under "A run" must be right, those under "Rejected" wrong.
#
# Usage: man_page_examples_test.sh <man-page> <checker-program> <work-dir>
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

page=$1 checker=$2 work=$3
files=$work/files
mkdir -p "$files"
failures=0 pairs=0

# A file's contents as the page writes them: \(aq quotes, \e for a backslash, then \n, \r, \t
# and \xHH as printf's %b reads them.
write_contents() {
  local written=${1//\\e/\\}
  printf '%b' "$written" >"$2"
}

judge() { # <expected: right|wrong> <out contents> <ans contents>
  write_contents "$2" "$files/out"
  write_contents "$3" "$files/ans"
  rm -f /tmp/_eval.score
  "$checker" /dev/null "$files/out" "$files/ans"
  local status=$? score
  score=$(sed -n 2p /tmp/_eval.score 2>/dev/null)
  local got=wrong
  [ "$status:$score" = 1:10 ] && got=right
  pairs=$((pairs + 1))
  if [ "$got" != "$1" ]; then
    printf 'FAIL: %s: %q against %q is %s, the page says %s\n' "$(basename "$page")" "$2" "$3" "$got" "$1"
    failures=$((failures + 1))
  fi
}

quote='\\\(aq'
pair_pattern="^${quote}(.*)${quote} against ${quote}(.*)${quote}\$"
run_pattern="^\\\$ printf ${quote}(.*)${quote} > (out|ans)\$"
section=
run_out=
while IFS= read -r line; do
  case $line in
    .SS\ Accepted) section=right; continue ;;
    .SS\ Rejected) section=wrong; continue ;;
    .SS* | .SH*) section= ;;
  esac
  if [ -n "$section" ] && [[ $line =~ $pair_pattern ]]; then
    judge "$section" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
  elif [[ $line =~ $run_pattern ]]; then
    if [ "${BASH_REMATCH[2]}" = out ]; then
      run_out=${BASH_REMATCH[1]}
    else
      judge right "$run_out" "${BASH_REMATCH[1]}"
    fi
  fi
done <"$page"

if [ $pairs -lt 2 ]; then
  echo "FAIL: no example pairs found in $page"
  exit 1
fi
echo "$(basename "$page"): $pairs example pairs, $failures failed"
[ $failures -eq 0 ]
