#!/usr/bin/env bash
# Runs the command for parallel checks in docs/judges.md exactly as it stands there, on two
# dozen checks with right and wrong answers interleaved, and checks that each check reported
# its own verdict and that none of them wrote to the /tmp that they share with this test.
#
# Usage: parallel_checks_test.sh <judges.md> <checker-dir> <work-dir> <checker>...
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

judges_page=$1 checker_dir=$2 work=$3
shift 3
checkers=("$@")

command=$(awk '/parallel_checks_test.sh runs the command/ { marked = 1; next }
               marked && /^```sh$/ { inside = 1; next }
               inside && /^```$/ { exit }
               inside { print }' "$judges_page")
if [ -z "$command" ]; then
  echo "FAIL: no marked command in $judges_page"
  exit 1
fi

files=$work/files
mkdir -p "$files"
printf '7\n' >"$files/ans"
expected=()
for index in $(seq 0 23); do
  checker=${checkers[index % ${#checkers[@]}]}
  if [[ $checker == *numbers || $checker == *number ]]; then
    right="Right output!!!" differs="Player's number differs with the answer!"
  else
    right="Right Output!!!" differs="Player's string differs with the answer!"
  fi
  out=$files/out.$index
  if ((index % 2 == 0)); then
    printf '7\n' >"$out"
    expected+=("$checker $out: $right, exit 1")
  else
    printf '8\n' >"$out"
    expected+=("$checker $out: $differs, exit 0")
  fi
  printf '%s /dev/null %s %s\n' "$checker" "$out" "$files/ans" >>"$files/checks.txt"
done

actual=$(cd "$files" && PATH=$checker_dir:$PATH bash -c "$command")
expected_sorted=$(printf '%s\n' "${expected[@]}" | sort)
actual_sorted=$(sort <<<"$actual")
failures=0
if [ "$expected_sorted" != "$actual_sorted" ]; then
  echo "FAIL: the checks did not each report their own verdict"
  diff <(echo "$expected_sorted") <(echo "$actual_sorted")
  failures=$((failures + 1))
fi
if [ -e /tmp/_eval.score ]; then
  echo "FAIL: a check wrote the shared /tmp/_eval.score"
  failures=$((failures + 1))
fi
echo "${#expected[@]} parallel checks, $failures failures"
[ $failures -eq 0 ]
