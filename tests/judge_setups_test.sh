#!/usr/bin/env bash
# Sets up each judge of docs/judges.md with the page's own blocks and runs the result as that
# judge does. Each setup block runs as it stands and again with its first line, rule=..., set to
# a rule of the other family; each setup is then judged on a right and a wrong output and on a
# missing answer file, which must give the convention's failure status, never a verdict. Each
# session block runs as it stands and must print what the page shows. Given the directory of the
# single source files, each setup that takes one runs for its own rule with its second line,
# sources=..., set to that directory, and what it made is compiled and judged as by its judge.
#
# Usage: judge_setups_test.sh <judges.md> <checker-dir> <work-dir> [<single-source-dir>]
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

judges_page=$1 work=$3 single_sources=${4-}
# The setups take the programs from PATH, as from an installed package. The judge host has none
# installed: its runs see a shell and dirname only.
export PATH=$2:$PATH
judge_host_path=$work/judge_host_bin
mkdir -p "$judge_host_path"
ln -s "$(command -v sh)" "$(command -v dirname)" "$judge_host_path/"
failures=0
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  expected: %q\n  got:      %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# Per rule: the answer, a right and a wrong output (with printf's escapes), and the lines reported
# for the two outputs.
declare -A answer right wrong right_line wrong_line
fixture() {
  answer[$1]=$2 right[$1]=$3 wrong[$1]=$4 right_line[$1]=$5 wrong_line[$1]=$6
}
fixture grid_numbers '1 2 3\n' '1\n2 3\n' '1 2 4\n' 'ok 3 numbers' \
  "wrong answer 3rd numbers differ - expected: '3' (answer line 1, column 5), found: '4' (output line 1, column 5)"
fixture line_verbatim 'abc\n' 'abc\nextra\n' 'abc \n' 'ok 3 characters' \
  "wrong answer 4th characters differ - expected: end of line (answer line 1, column 4), found: ' ' (output line 1, column 4)"
fixture page_visible 'YES NO\n' 'YES\nNO\n' 'YES\nno\n' 'ok 5 characters' \
  "wrong answer 4th characters differ - expected: 'NO' (answer line 1, column 5), found: 'no' (output line 2, column 1)"
fixture line_visible 'YES\n' 'Y E S\r\nmore\n' 'NO\n' 'ok 3 characters' \
  "wrong answer 1st characters differ - expected: 'YES' (answer line 1, column 1), found: 'NO' (output line 1, column 1)"
input=$work/fixtures/input
mkdir -p "$work/fixtures"
: >"$input"
for rule in "${!answer[@]}"; do
  mkdir -p "$work/fixtures/$rule"
  printf '%b' "${answer[$rule]}" >"$work/fixtures/$rule/ans"
  printf '%b' "${right[$rule]}" >"$work/fixtures/$rule/right"
  printf '%b' "${wrong[$rule]}" >"$work/fixtures/$rule/wrong"
done
missing=$work/fixtures/missing.ans
missing_line="FAIL Can not open $missing: No such file or directory"

# The block after the page's marker "runs the next block: <name>", without its fence's indentation.
page_block() { # <name>
  awk -v marker="judge_setups_test.sh runs the next block: $1 -->" '
    index($0, marker) { marked = 1; next }
    marked && !inside && /^ *```/ { inside = 1; indent = index($0, "`") - 1; next }
    inside && /^ *```$/ { exit }
    inside { print substr($0, indent + 1) }' "$judges_page"
}

# The rule that setup block <name> names on its first line.
documented_rule() { # <name>
  local block first_line
  block=$(page_block "$1")
  first_line=${block%%$'\n'*}
  if [[ $first_line != rule=* ]]; then
    echo "FAIL: the block $1 of $judges_page does not begin with rule=" >&2
    return 1
  fi
  echo "${first_line#rule=}"
}
# Runs a block with sh -e in a new directory; fails, naming it, when the block does.
run_block_in() { # <directory> <block> <what>
  local status
  mkdir -p "$1"
  (cd "$1" && sh -e -c "$2")
  status=$?
  expect "$3 sets up without an error" 0 $status
  return $status
}
# Runs setup block <name> in a new directory: as it stands for its own rule, else with its first
# line set to <rule>. Fails when the block does.
run_setup() { # <name> <rule> <directory>
  local block
  block=$(page_block "$1")
  [ "${block%%$'\n'*}" = "rule=$2" ] || block="rule=$2"$'\n'"${block#*$'\n'}"
  run_block_in "$3" "$block" "$1 for $2"
}
# Runs source setup block <name> as it stands in a new directory, but with its second line set to
# the single source files under test. Fails when the block does.
run_source_setup() { # <name> <directory>
  local block rest
  block=$(page_block "$1")
  rest=${block#*$'\n'}
  if [[ ${rest%%$'\n'*} != sources=* ]]; then
    expect "$1 names the single source files on its second line" "sources=..." "${rest%%$'\n'*}"
    return 1
  fi
  block=${block%%$'\n'*}$'\n'"sources=$(printf %q "$single_sources")"$'\n'${rest#*$'\n'}
  run_block_in "$2" "$block" "$1"
}
# A judge that compiles a checker source: the file alone, with a plain command.
judge_compiles() { # <source> <program>
  local status
  (cd "$(dirname "$1")" && g++ -O2 -std=c++20 "$(basename "$1")" -o "$2")
  status=$?
  expect "$1 compiles" 0 $status
  return $status
}

# The session block <name>, run in <directory>: its $ lines as commands, and everything they
# print against the lines the page shows.
check_session() { # <name> <directory>
  local block commands expected
  block=$(page_block "$1")
  commands=$(sed -n 's/^\$ //p' <<<"$block")
  expected=$(grep -v '^\$ ' <<<"$block")
  if [ -z "$commands" ]; then
    expect "$1 has commands on the page" "commands" "none"
    return
  fi
  expect "$1 prints what the page shows" "$expected" "$(cd "$2" && sh -c "$commands" 2>&1)"
}

# An output validator run as the judges run one: the output on standard input, maybe further
# arguments after the feedback directory. Prints the exit status and judgemessage.txt.
validator_report() { # <run> <answer> <feedback-dir> [argument...] < output
  local run=$1 answer_file=$2 feedback=$3
  shift 3
  rm -f "$feedback/judgemessage.txt"
  PATH=$judge_host_path "$run" "$input" "$answer_file" "$feedback/" "$@" 2>/dev/null
  printf 'exit %d: %s' $? "$(cat "$feedback/judgemessage.txt" 2>/dev/null)"
}
judge_validator() { # <label> <validator program> <rule>
  local files=$work/fixtures/$3 feedback=$2.feedback
  mkdir -p "$feedback"
  expect "$1: right output from a file" "exit 42: ${right_line[$3]}" \
    "$(validator_report "$2" "$files/ans" "$feedback" flag <"$files/right")"
  expect "$1: wrong output from a file" "exit 43: ${wrong_line[$3]}" \
    "$(validator_report "$2" "$files/ans" "$feedback" flag <"$files/wrong")"
  # shellcheck disable=SC2002 # the output comes through a pipe here, as from a judge that streams it
  expect "$1: right output from a pipe" "exit 42: ${right_line[$3]}" \
    "$(cat "$files/right" | validator_report "$2" "$files/ans" "$feedback")"
  # shellcheck disable=SC2002
  expect "$1: wrong output from a pipe" "exit 43: ${wrong_line[$3]}" \
    "$(cat "$files/wrong" | validator_report "$2" "$files/ans" "$feedback")"
  expect "$1: missing answer file" "exit 1: $missing_line" \
    "$(validator_report "$2" "$missing" "$feedback" <"$files/right")"
}
judge_as_validator() { # <label> <directory holding build and run> <rule>
  if ! [ -x "$2/build" ] || ! [ -x "$2/run" ] || ! (cd "$2" && PATH=$judge_host_path ./build); then
    expect "$1: executable build and run, and build succeeds" yes no
    return
  fi
  judge_validator "$1" "$2/run" "$3"
}

# The package tools build a copy of the validator directory, then start its run script.
check_icpc() { # <rule>
  local setup=$work/icpc.$1
  run_setup icpc-setup "$1" "$setup" || return
  cp -r "$setup/output_validators/$1" "$setup.copy"
  judge_as_validator "ICPC validator for $1" "$setup.copy" "$1"
}
# A validator directory without build and run scripts is a program in the language of its files:
# the tools compile its one C++ file and run the result.
check_icpc_source() { # <rule>
  local setup=$work/icpc-source.$1
  run_source_setup icpc-source-setup "$setup" || return
  expect "ICPC validator from source for $1: the directory holds the one C++ file" "chk_$1_icpc.cpp" \
    "$(ls "$setup/output_validators/$1")"
  judge_compiles "$setup/output_validators/$1/chk_$1_icpc.cpp" "$setup/validator" &&
    judge_validator "ICPC validator from source for $1" "$setup/validator" "$1"
}

# DOMjudge unpacks the zip on the judgehost, runs build there, then starts run.
check_domjudge() { # <rule>
  local setup=$work/domjudge.$1
  run_setup domjudge-setup "$1" "$setup" || return
  unzip -q "$setup/compare_$1.zip" -d "$setup.judgehost"
  expect "DOMjudge zip for $1 unpacks" 0 $?
  judge_as_validator "DOMjudge compare for $1" "$setup.judgehost" "$1"
}

testlib_report() { # <checker> <output> <answer> [<report-file>]: exit status, standard error, report
  local report=${4-} stderr status
  [ -n "$report" ] && rm -f "$report"
  stderr=$("$1" "$input" "$2" "$3" ${report:+"$report"} 2>&1 >/dev/null)
  status=$?
  printf 'exit %d: %s' $status "$stderr"
  [ -n "$report" ] && printf ', report: %s' "$(cat "$report" 2>/dev/null)"
}
judge_testlib_checker() { # <label> <checker> <rule>
  local files=$work/fixtures/$3 report=$2.report
  expect "$1, right output" "exit 0: ${right_line[$3]}" "$(testlib_report "$2" "$files/right" "$files/ans")"
  expect "$1, wrong output" "exit 1: ${wrong_line[$3]}" "$(testlib_report "$2" "$files/wrong" "$files/ans")"
  expect "$1, right output, report file" "exit 0: ${right_line[$3]}, report: ${right_line[$3]}" \
    "$(testlib_report "$2" "$files/right" "$files/ans" "$report")"
  expect "$1, wrong output, report file" "exit 1: ${wrong_line[$3]}, report: ${wrong_line[$3]}" \
    "$(testlib_report "$2" "$files/wrong" "$files/ans" "$report")"
  expect "$1, missing answer file" "exit 3: $missing_line, report: $missing_line" \
    "$(testlib_report "$2" "$files/right" "$missing" "$report")"
}
check_testlib() { # <rule>
  local setup=$work/testlib.$1
  run_setup testlib-setup "$1" "$setup" || return
  judge_testlib_checker "testlib checker for $1" "$setup/checker" "$1"
}
check_testlib_source() { # <rule>
  local setup=$work/testlib-source.$1
  run_source_setup testlib-source-setup "$setup" || return
  judge_compiles "$setup/checker.cpp" "$setup/checker" &&
    judge_testlib_checker "testlib checker from source for $1" "$setup/checker" "$1"
}

cms_report() { # <checker> <correct-output> <contestant-output>: exit status, standard output and error
  local stdout status
  stdout=$("$1" "$input" "$2" "$3" 2>"$work/cms.stderr")
  status=$?
  printf 'exit %d: [%s] [%s]' $status "$stdout" "$(cat "$work/cms.stderr")"
}
judge_cms_checker() { # <label> <checker> <rule>
  local files=$work/fixtures/$3
  expect "$1, right output" "exit 0: [1.0] [translate:success"$'\n'"${right_line[$3]}]" \
    "$(cms_report "$2" "$files/ans" "$files/right")"
  expect "$1, wrong output" "exit 0: [0.0] [translate:wrong"$'\n'"${wrong_line[$3]}]" \
    "$(cms_report "$2" "$files/ans" "$files/wrong")"
  expect "$1, missing correct output" "exit 1: [] [$missing_line]" "$(cms_report "$2" "$missing" "$files/right")"
}
check_cms() { # <rule>
  local setup=$work/cms.$1
  run_setup cms-setup "$1" "$setup" || return
  judge_cms_checker "CMS checker for $1" "$setup/checker" "$1"
}
# The source setup compiles the manager itself.
check_cms_source() { # <rule>
  local setup=$work/cms-source.$1
  run_source_setup cms-source-setup "$setup" || return
  judge_cms_checker "CMS checker from source for $1" "$setup/checker" "$1"
}

# Each setup for its own rule and for a rule of the other family, then its session.
for convention in icpc domjudge testlib cms; do
  own_rule=$(documented_rule "$convention-setup") || { failures=$((failures + 1)); continue; }
  case $own_rule in
    *_numbers | *_number) other_rule=line_verbatim ;;
    *) other_rule=grid_numbers ;;
  esac
  for rule in "$own_rule" "$other_rule"; do
    if [ -z "${answer[$rule]-}" ]; then
      expect "a fixture for $rule" present absent
      continue
    fi
    "check_$convention" "$rule"
  done
  check_session "$convention-session" "$work/$convention.$own_rule"
done

# The setups from a single source file, for their own rule: only the file's name follows the rule,
# and every file compiles alone in the tests of the single source files.
if [ -n "$single_sources" ]; then
  for convention in icpc testlib cms; do
    own_rule=$(documented_rule "$convention-source-setup") || { failures=$((failures + 1)); continue; }
    if [ -z "${answer[$own_rule]-}" ]; then
      expect "a fixture for $own_rule" present absent
      continue
    fi
    "check_${convention}_source" "$own_rule"
  done
fi

# The token validator with the flags of a package or a DOMjudge problem, as the page runs it.
mkdir -p "$work/tokens"
check_session tokens-session "$work/tokens"

if [ $failures -ne 0 ]; then
  echo "$failures judge setup checks failed"
  exit 1
fi
echo "every judge setup of $judges_page works as documented"
