#!/usr/bin/env bash
# A token program's single source file keeps its settings on one marked line near its top, which
# a judge that compiles the checker edits to judge by other settings. For each convention of
# chk_reals_1e6, edits that line as a judge would, compiles the file alone and checks that the
# program judges by the new settings, and that a setting it cannot take fails the check instead
# of judging by some other rule.
#
# Usage: token_settings_line_test.sh <compiler> <single-source-dir> <work-dir> <convention>
#   convention: record, icpc, testlib or cms
set -eu
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"
compiler=$1 sources=$(realpath "$2") work=$(realpath "$3") tested=$4
cd "$work"

marked='#define QUARN_TOKEN_SETTINGS "float_tolerance 1e-6"'
: >input
printf '1.000\n' >answer
printf '1.005\n' >output # within 1e-2, outside 1e-6
mkdir feedback

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs <program> of <convention> on the pair; prints its exit status and the first line of its
# verdict as the convention gives it (the record's message, the CMS score, the jury's line).
judge() {
  local convention=$1 program=$2 status=0 verdict
  rm -f /tmp/_eval.score feedback/*
  case $convention in
  record)
    "$program" input output answer 2>/dev/null || status=$?
    verdict=$(head -n 1 /tmp/_eval.score)
    ;;
  icpc)
    "$program" input answer feedback <output 2>/dev/null || status=$?
    verdict=$(head -n 1 feedback/judgemessage.txt)
    ;;
  testlib) verdict=$("$program" input output answer 2>&1) || status=$? ;;
  cms) verdict=$("$program" input answer output 2>&1) || status=$? ;;
  esac
  verdict=${verdict%%$'\n'*}
  echo "$status ${verdict%% *}"
}

# Each row: the convention, then what judge prints for an accepted answer, a wrong one and a
# failed check.
while read -r convention accepted wrong failed; do
  [ "$convention" = "$tested" ] || continue
  program=chk_reals_1e6
  [ "$convention" = record ] || program=chk_reals_1e6_$convention
  source=$sources/$program.cpp
  first_setting=$(grep -nF 'QUARN_TOKEN_SETTINGS "' "$source" | head -n 1)
  if [[ "${first_setting#*:}" != "$marked"* ]] || [ "${first_setting%%:*}" -gt 10 ]; then
    fail "$program.cpp does not begin with its settings on the one marked line"
    continue
  fi
  for setting in 'float_tolerance 1e-6' 'float_tolerance 1e-2' 'float_tolerance'; do
    edited=${program}_${setting//[^a-z0-9]/_}
    sed "s/^$marked/#define QUARN_TOKEN_SETTINGS \"$setting\"/" "$source" >"$edited.cpp"
    "$compiler" -O2 -std=c++20 "$edited.cpp" -o "$edited"
    case $setting in
    *1e-6) expected=$wrong ;;
    *1e-2) expected=$accepted ;;
    *) expected=$failed ;;
    esac
    verdict=$(judge "$convention" "./$edited")
    [ "$verdict" = "${expected//_/ }" ] || fail "$program with \"$setting\" gives '$verdict', not '${expected//_/ }'"
  done
done <<'ROWS'
record 1_Right 0_Player's 0_Wrong
icpc 42_ok 43_wrong 1_FAIL
testlib 0_ok 1_wrong 3_FAIL
cms 0_1.0 0_0.0 1_FAIL
ROWS
[ -n "${source-}" ] || fail "no convention $tested"
exit $((failures != 0))
