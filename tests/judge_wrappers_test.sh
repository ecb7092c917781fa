#!/usr/bin/env bash
# Runs the judge wrappers of contrib/ against real runs of one checker: a right answer, a wrong
# answer and a missing answer file, in both isolation modes, with the contestant's output from
# a file and from a pipe, and many checks at once. The whole test runs in a mount namespace of
# its own whose /tmp is a directory of the build tree, so the record path of the machine is
# never touched and the wrappers' own isolation can be observed.
#
# Usage: judge_wrappers_test.sh <contrib-dir> <checker-program> <work-dir>
set -u
contrib=$1 checker=$2 work=$3

. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$work" "$0" "$@"

name=$(basename "$checker")
text_right="Right Output!!!" text_differs="Player's string differs with the answer!"
number_right="Right output!!!" number_differs="Player's number differs with the answer!"
# Per checker, a right pair that some other checker rejects and a wrong pair that some other
# checker accepts, so that a wrapper that ran the wrong program would be caught.
case $name in
  chk_line_verbatim)
    right=($'abc\nxyz\n' $'abc\n') wrong=($'abc \n' $'abc\n') messages=("$text_right" "$text_differs") ;;
  chk_page_verbatim)
    right=($'ab\ncd\n' 'abcd') wrong=($'a b\n' $'ab\n') messages=("$text_right" "$text_differs") ;;
  chk_page_visible)
    right=($'a b\nc\n' 'abc') wrong=($'abc\nd\n' $'abc\n') messages=("$text_right" "$text_differs") ;;
  chk_line_visible)
    right=($'a b\nzzz\n' $'ab\n') wrong=($'ab\n' $'abc\n') messages=("$text_right" "$text_differs") ;;
  chk_grid_numbers)
    right=($'1\n2\n3\n' $'1 2 3\n') wrong=($'1 2 -1\n' $'1 2\n') messages=("$number_right" "$number_differs") ;;
  chk_column_numbers)
    right=($'1 2 -1\n' $'1 2\n') wrong=($'1 2\n' $'1 2 2\n') messages=("$number_right" "$number_differs") ;;
  chk_row_numbers)
    right=($'1 2 2 2\n' $'1 2\n') wrong=($'1 2\n' $'1 2 -1\n') messages=("$number_right" "$number_differs") ;;
  chk_single_number)
    right=($'5 6\n' $'5 7\n') wrong=($'5 6\n' $'5\n') messages=("$number_right" "$number_differs") ;;
  *)
    echo "no fixtures for $name" >&2
    exit 1 ;;
esac

failures=0
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  expected: %q\n  got:      %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# Fixtures under /tmp: the namespace mode covers /tmp and must still reach them.
fixtures=$(mktemp -d)
printf '%s' "${right[0]}" >"$fixtures/right.out"
printf '%s' "${right[1]}" >"$fixtures/right.ans"
printf '%s' "${wrong[0]}" >"$fixtures/wrong.out"
printf '%s' "${wrong[1]}" >"$fixtures/wrong.ans"
missing=$fixtures/missing.ans
mkdir "$fixtures/feedback"
judgemessage=$fixtures/feedback/judgemessage.txt

run_42_43() { # <out-file> <ans-file>; prints the exit status and the judge message
  rm -f "$judgemessage"
  "$contrib/validator_42_43" "$checker" /dev/null "$2" "$fixtures/feedback" extra-flag <"$1" 2>/dev/null
  printf '%d %s' $? "$(cat "$judgemessage" 2>/dev/null)"
}

run_0_1() { # <out-file> <ans-file>; prints the exit status and standard output
  local stdout
  stdout=$("$contrib/validator_0_1" "$checker" /dev/null "$1" "$2" 2>/dev/null)
  printf '%d %s' $? "$stdout"
}

check_wrappers() {
  local mode=$1
  export QUARN_ISOLATION=$mode
  expect "$mode: 42/43 right" "42 ${messages[0]}" "$(run_42_43 "$fixtures/right.out" "$fixtures/right.ans")"
  expect "$mode: 42/43 wrong" "43 ${messages[1]}" "$(run_42_43 "$fixtures/wrong.out" "$fixtures/wrong.ans")"
  expect "$mode: 42/43 missing answer" "2 check failed: Can not open standard answer!" \
    "$(run_42_43 "$fixtures/right.out" "$missing")"

  rm -f "$judgemessage"
  printf '%s' "${right[0]}" | "$contrib/validator_42_43" "$checker" /dev/null "$fixtures/right.ans" "$fixtures/feedback"
  expect "$mode: 42/43 right through a pipe" "42 ${messages[0]}" "$? $(cat "$judgemessage")"
  printf '%s' "${wrong[0]}" | "$contrib/validator_42_43" "$checker" /dev/null "$fixtures/wrong.ans" "$fixtures/feedback"
  expect "$mode: 42/43 wrong through a pipe" "43 ${messages[1]}" "$? $(cat "$judgemessage")"

  expect "$mode: 0/1 right" "0 ${messages[0]}" "$(run_0_1 "$fixtures/right.out" "$fixtures/right.ans")"
  expect "$mode: 0/1 wrong" "1 ${messages[1]}" "$(run_0_1 "$fixtures/wrong.out" "$fixtures/wrong.ans")"
  expect "$mode: 0/1 missing answer" "2 " "$(run_0_1 "$fixtures/right.out" "$missing")"
  expect "$mode: 0/1 missing output" "2 " "$(run_0_1 "$fixtures/missing.out" "$fixtures/right.ans")"

  # Exit status 1 alone, as from a failing unshare, must not pass for a right answer.
  expect "$mode: exit status 1 without a record" "2 check failed: no record, exit status 1" \
    "$(rm -f "$judgemessage"; "$contrib/validator_42_43" false /dev/null "$fixtures/right.ans" "$fixtures/feedback" \
      <"$fixtures/right.out" 2>/dev/null; printf '%d %s' $? "$(cat "$judgemessage")")"

  # Many checks at once, right and wrong interleaved: each must get its own verdict.
  local index pids=() expected=()
  for index in $(seq 0 23); do
    if ((index % 2 == 0)); then
      "$contrib/validator_0_1" "$checker" /dev/null "$fixtures/right.out" "$fixtures/right.ans" >/dev/null &
      expected+=(0)
    else
      "$contrib/validator_0_1" "$checker" /dev/null "$fixtures/wrong.out" "$fixtures/wrong.ans" >/dev/null &
      expected+=(1)
    fi
    pids+=($!)
  done
  for index in "${!pids[@]}"; do
    wait "${pids[$index]}"
    expect "$mode: parallel check $index" "${expected[$index]}" "$?"
  done
}

check_wrappers namespace
expect "namespace: the shared record path stays untouched" "absent" \
  "$([ -e /tmp/_eval.score ] && echo present || echo absent)"
check_wrappers lock
expect "lock: a check leaves its record on the shared path" "1 ${messages[1]}" \
  "$(run_0_1 "$fixtures/wrong.out" "$fixtures/wrong.ans" | cut -c1-2)$(head -n 1 /tmp/_eval.score)"

unset QUARN_ISOLATION
expect "unknown isolation mode fails" "2" \
  "$(QUARN_ISOLATION=none "$contrib/validator_0_1" "$checker" /dev/null "$fixtures/right.out" "$fixtures/right.ans" >/dev/null 2>&1; echo $?)"
expect "wrong argument count" "2" "$("$contrib/validator_0_1" "$checker" /dev/null >/dev/null 2>&1; echo $?)"

rm -rf "$fixtures"
if [ $failures -ne 0 ]; then
  echo "$name: $failures wrapper checks failed"
  exit 1
fi
echo "$name: all wrapper checks passed"
