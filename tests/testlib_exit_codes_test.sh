#!/usr/bin/env bash
# Compiles a testlib-style checker's single source file with each of the macros that choose
# testlib's exit statuses, as a judge that builds its testlib checkers with them would, and
# checks the status of an accepted answer, a wrong one, a missing output and a failed check.
#
# Usage: testlib_exit_codes_test.sh <compiler> <chk_..._testlib.cpp> <work-dir>
set -eu
compiler=$1 source=$(realpath "$2") work=$3

rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'abc\n' >answer
printf 'abc\n' >right
printf 'abd\n' >wrong
: >input

failures=0
# Each row: the statuses of ok, wrong answer, missing output and failed check, then the macros.
while read -r ok wrong_answer presentation_error fail macros; do
  program=./checker${macros//[^A-Z0-9_]/_}
  # shellcheck disable=SC2086 # the macros are words of the command line
  "$compiler" -O2 -std=c++20 $macros "$source" -o "$program"
  for call in "right answer $ok" "wrong answer $wrong_answer" "missing answer $presentation_error" \
    "right missing $fail"; do
    read -r output answer_file expected <<<"$call"
    status=0
    "$program" input "$output" "$answer_file" 2>/dev/null || status=$?
    if [ "$status" != "$expected" ]; then
      echo "FAIL: with '$macros': $output against $answer_file exits $status, not $expected"
      failures=$((failures + 1))
    fi
  done
done <<'ROWS'
0 1 2 3
0 5 4 6 -DEJUDGE
172 171 170 163 -DCONTESTER
0 9 2 3 -DWA_EXIT_CODE=9
0 5 4 12 -DEJUDGE -DFAIL_EXIT_CODE=12
ROWS

# ejudge's testlib checkers take no report file: what follows the answer is ignored.
status=0
./checker_DEJUDGE input wrong answer report -appes 2>/dev/null || status=$?
if [ "$status" != 5 ] || [ -e report ]; then
  echo "FAIL: with -DEJUDGE a report file is written or changes the status ($status)"
  failures=$((failures + 1))
fi
exit $((failures != 0))
