#!/usr/bin/env bash
# Sets up each judge of docs/judges.md with the page's own blocks and runs the result as that
# judge does. Each setup block runs as it stands and again with its first line, rule=..., set to
# a rule of the other family; each setup is then judged on a right and a wrong output and on a
# missing answer file, which must give the convention's failure status, never a verdict. Each
# session block runs as it stands and must print what the page shows. Given the directory of the
# single source files, each setup that takes one runs for its own rule with its second line,
# sources=..., set to that directory, and what it made is compiled and judged as by its judge.
# The problem package setups run in packages of each format generation, with and without a
# validation key, and must stop before writing anything where they cannot find what they need;
# what they make is judged as the package tools run it and as DOMjudge imports and runs it.
#
# Usage: judge_setups_test.sh <judges.md> <checker-dir> <work-dir> [<single-source-dir>]
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

judges_page=$1 work=$3 single_sources=${4-}
# The setups take the programs from PATH, as from an installed package. The judge host has none
# installed: its runs see a shell and dirname only.
system_path=$PATH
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
# Setup block <name> as it stands for its own rule, else with its first line set to <rule>.
setup_block() { # <name> <rule>
  local block
  block=$(page_block "$1")
  [ "${block%%$'\n'*}" = "rule=$2" ] || block="rule=$2"$'\n'"${block#*$'\n'}"
  printf '%s\n' "$block"
}
# Runs setup block <name> for <rule> in a new directory. Fails when the block does.
run_setup() { # <name> <rule> <directory>
  run_block_in "$3" "$(setup_block "$1" "$2")" "$1 for $2"
}
# Source setup block <name> as it stands, but with its second line set to the single source files
# under test. Fails when the block has no such line.
source_setup_block() { # <name>
  local block rest
  block=$(page_block "$1")
  rest=${block#*$'\n'}
  if [[ ${rest%%$'\n'*} != sources=* ]]; then
    expect "$1 names the single source files on its second line" "sources=..." "${rest%%$'\n'*}"
    return 1
  fi
  printf '%s\n' "${block%%$'\n'*}"$'\n'"sources=$(printf %q "$single_sources")"$'\n'"${rest#*$'\n'}"
}
# Runs source setup block <name> in a new directory. Fails when the block does.
run_source_setup() { # <name> <directory>
  local block
  block=$(source_setup_block "$1") || return
  run_block_in "$2" "$block" "$1"
}
# The names in <directory>, sorted, each followed by a space.
directory_entries() { # <directory>
  find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>&1 | sort | tr '\n' ' '
}
# Runs <block> as a user who pastes it into a shell does, without -e, in <directory> with PATH set
# to <path>. Prints whether it failed, what it said on standard error and what the directory holds
# after it.
refused_setup() { # <block> <directory> <path>
  local stderr status
  mkdir -p "$2"
  stderr=$(cd "$2" && PATH=$3 sh -c "$1" 2>&1 >/dev/null)
  status=$?
  printf '%s: %s; left: %s' "$([ $status -ne 0 ] && echo failed || echo succeeded)" "$stderr" \
    "$(directory_entries "$2")"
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

# An output validator run as the judges run one: the output on standard input, and the arguments
# after the feedback directory, none where the setups leave the validator flags empty. Prints the
# exit status and judgemessage.txt.
validator_report() { # <run> <answer> <feedback-dir> [argument...] < output
  local run=$1 answer_file=$2 feedback=$3
  shift 3
  rm -f "$feedback/judgemessage.txt"
  PATH=$judge_host_path "$run" "$input" "$answer_file" "$feedback/" "$@" 2>/dev/null
  printf 'exit %d: %s' $? "$(cat "$feedback/judgemessage.txt" 2>/dev/null)"
}
# Judges right and wrong outputs and a missing answer; the answer is copied to <answer-name> first
# when one is given, as DOMjudge names it testdata.out.
judge_validator() { # <label> <validator program> <rule> [<answer-name>]
  local files=$work/fixtures/$3 feedback=$2.feedback answer_file=$work/fixtures/$3/ans
  mkdir -p "$feedback"
  if [ -n "${4-}" ]; then
    cp "$answer_file" "$4"
    answer_file=$4
  fi
  expect "$1: right output from a file" "exit 42: ${right_line[$3]}" \
    "$(validator_report "$2" "$answer_file" "$feedback" <"$files/right")"
  expect "$1: wrong output from a file" "exit 43: ${wrong_line[$3]}" \
    "$(validator_report "$2" "$answer_file" "$feedback" <"$files/wrong")"
  expect "$1: a validator flag that no rule takes" "exit 1: FAIL Unknown argument 'flag' after the feedback \
directory. Usage: chk_$3_icpc <input> <answer> <feedback_dir> [arguments] < output" \
    "$(validator_report "$2" "$answer_file" "$feedback" flag <"$files/right")"
  # shellcheck disable=SC2002 # the output comes through a pipe here, as from a judge that streams it
  expect "$1: right output from a pipe" "exit 42: ${right_line[$3]}" \
    "$(cat "$files/right" | validator_report "$2" "$answer_file" "$feedback")"
  # shellcheck disable=SC2002
  expect "$1: wrong output from a pipe" "exit 43: ${wrong_line[$3]}" \
    "$(cat "$files/wrong" | validator_report "$2" "$answer_file" "$feedback")"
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

# DOMjudge's judgehost builds an executable once: `run` without `build` needs nothing, `build` is
# run in the directory, and a directory with neither has its C++ file compiled to `run`. Then
# `run` must be an executable file.
domjudge_deploy() { # <executable dir>
  if [ -e "$1/build" ]; then
    [ -x "$1/build" ] && (cd "$1" && PATH=$judge_host_path ./build)
  elif ! [ -e "$1/run" ]; then
    (cd "$1" && g++ -Wall -O2 -std=gnu++20 ./*.cpp -o run)
  fi && [ -f "$1/run" ] && [ -x "$1/run" ]
}
# DOMjudge stores each file of an executable with or without its executable bit, forces it on
# build and run, and a judgehost deploys the files with mode 0755 or 0644.
domjudge_store() { # <file> <executable: yes or no>
  case ${1##*/} in
    build | run) chmod 755 "$1" ;;
    *) if [ "$2" = yes ]; then chmod 755 "$1"; else chmod 644 "$1"; fi ;;
  esac
}
# DOMjudge imports a package's validator: the files under output_validators/ or output_validator/,
# flattened into one directory, none of them executable as it stores them.
domjudge_import() { # <package> <executable dir>
  local file
  mkdir -p "$2"
  while IFS= read -r file; do
    cp "$1/$file" "$2/"
    domjudge_store "$2/${file##*/}" no
  done < <(cd "$1" && find output_validators output_validator -type f 2>/dev/null)
}
judge_as_domjudge() { # <label> <executable dir> <rule>
  if ! domjudge_deploy "$2"; then
    expect "$1: deploys on a judgehost" yes no
    return
  fi
  judge_validator "$1" "$2/run" "$3" "$2.testdata.out"
}

# Packages of each format generation: problem.yaml before and after a setup, and the validator's
# directory, with RULE for the rule's name.
declare -A package_yaml setup_yaml package_validator
package() { # <kind> <problem.yaml> <after the setup> <validator directory>
  package_yaml[$1]=$2 setup_yaml[$1]=$3 package_validator[$1]=$4
}
package legacy $'name: Sum\nvalidation: default\nvalidator_flags: case_sensitive float_tolerance 1e-6\nlimits:\n  memory: 512\n' \
  $'name: Sum\nvalidation: custom\nlimits:\n  memory: 512\n' output_validators/RULE
package legacy-without-validation $'problem_format_version: legacy\nname: Sum\n' \
  $'problem_format_version: legacy\nname: Sum\nvalidation: custom\n' output_validators/RULE
package 2023-07 $'problem_format_version: "2023-07"\nname: Sum\n' $'problem_format_version: "2023-07"\nname: Sum\n' \
  output_validator
new_package() { # <kind> <directory>
  mkdir -p "$2"
  printf '%s' "${package_yaml[$1]}" >"$2/problem.yaml"
}
# Runs a package setup in a new package of <kind>; checks its problem.yaml and the files of its
# validator's directory, which it prints.
run_package_setup() { # <name> <rule> <kind> <package> <files, with RULE for the rule>
  local validator=${package_validator[$3]//RULE/$2}
  new_package "$3" "$4"
  if [ "$1" = icpc-source-setup ]; then
    run_source_setup "$1" "$4" || return
  else
    run_setup "$1" "$2" "$4" || return
  fi
  expect "$1 in a $3 package: problem.yaml" "${setup_yaml[$3]}" "$(cat "$4/problem.yaml")"$'\n'
  expect "$1 in a $3 package: the files of $validator" "${5//RULE/$2}" "$(directory_entries "$4/$validator")"
}

# The package tools build a copy of the validator directory, then start its run script; DOMjudge
# imports the package's validator.
check_icpc() { # <rule>
  local kind package validator
  for kind in legacy legacy-without-validation 2023-07; do
    package=$work/icpc.$1
    [ $kind = legacy ] || package=$work/icpc.$1.$kind
    run_package_setup icpc-setup "$1" $kind "$package" "build run " || continue
    validator=$package/${package_validator[$kind]//RULE/$1}
    cp -r "$validator" "$package.tools"
    judge_as_validator "ICPC validator for $1 in a $kind package" "$package.tools" "$1"
    domjudge_import "$package" "$package.domjudge"
    judge_as_domjudge "ICPC validator for $1 in a $kind package, imported by DOMjudge" "$package.domjudge" "$1"
  done
}
# A setup stops before it writes anything, saying why, where the programs are on PATH by a relative
# entry that does not resolve from the directory it runs in (as build/checkers from a package's
# directory), and where it runs outside a package's directory.
check_setups_refused() { # <rule>
  local refused=$work/refused.$1 relative_entry no_program expected_yaml
  relative_entry=$(realpath --relative-to="$work" "$(dirname "$(command -v "chk_$1_icpc")")")
  no_program="failed: chk_$1_icpc is not on PATH: add its directory, as an absolute path; left:"
  new_package legacy "$refused.icpc"
  expected_yaml=$(cat "$refused.icpc/problem.yaml")
  expect "icpc-setup, the programs on PATH by a relative entry" "$no_program problem.yaml " \
    "$(refused_setup "$(setup_block icpc-setup "$1")" "$refused.icpc" "$relative_entry:$system_path")"
  expect "icpc-setup, the programs on PATH by a relative entry: problem.yaml as it was" "$expected_yaml" \
    "$(cat "$refused.icpc/problem.yaml")"
  expect "domjudge-setup, the programs on PATH by a relative entry" "$no_program " \
    "$(refused_setup "$(setup_block domjudge-setup "$1")" "$refused.domjudge" "$relative_entry:$system_path")"
  expect "icpc-setup outside a package" \
    "failed: no problem.yaml here: run this in the package's directory; left: " \
    "$(refused_setup "$(setup_block icpc-setup "$1")" "$refused.elsewhere" "$PATH")"
  if [ -n "$single_sources" ]; then
    expect "icpc-source-setup outside a package" \
      "failed: no problem.yaml here: run this in the package's directory; left: " \
      "$(refused_setup "$(source_setup_block icpc-source-setup)" "$refused.source-elsewhere" "$PATH")"
  fi
}
# A validator directory without build and run scripts is a program in the language of its files:
# the tools compile its one C++ file and run the result, and so does DOMjudge, with its own command.
check_icpc_source() { # <rule>
  local kind package validator
  for kind in legacy legacy-without-validation 2023-07; do
    package=$work/icpc-source.$1.$kind
    run_package_setup icpc-source-setup "$1" $kind "$package" "chk_RULE_icpc.cpp " || continue
    validator=$package/${package_validator[$kind]//RULE/$1}
    judge_compiles "$validator/chk_$1_icpc.cpp" "$package.validator" &&
      judge_validator "ICPC validator from source for $1 in a $kind package" "$package.validator" "$1"
    domjudge_import "$package" "$package.domjudge"
    judge_as_domjudge "ICPC validator from source for $1 in a $kind package, imported by DOMjudge" \
      "$package.domjudge" "$1"
  done
}

# A compare executable uploaded as a zip: DOMjudge keeps the executable bits the zip records, but
# for build and run, which it makes executable. The judgehost deploys it, then starts run.
check_domjudge() { # <rule>
  local setup=$work/domjudge.$1 unpacked=$work/domjudge.$1.unpacked file
  run_setup domjudge-setup "$1" "$setup" || return
  unzip -q "$setup/compare_$1.zip" -d "$unpacked"
  expect "DOMjudge zip for $1 unpacks" 0 $?
  mkdir -p "$setup.judgehost"
  for file in "$unpacked"/*; do
    cp "$file" "$setup.judgehost/"
    domjudge_store "$setup.judgehost/${file##*/}" "$([ -x "$file" ] && echo yes || echo no)"
  done
  judge_as_domjudge "DOMjudge compare for $1" "$setup.judgehost" "$1"
}

testlib_report() { # <checker> <output> <answer> [<report-file> [<word>...]]: exit status, standard error, report
  local checker=$1 output=$2 answer_file=$3 report=${4-} stderr status
  shift $(($# < 4 ? $# : 4))
  [ -n "$report" ] && rm -f "$report"
  stderr=$("$checker" "$input" "$output" "$answer_file" ${report:+"$report"} "$@" 2>&1 >/dev/null)
  status=$?
  printf 'exit %d: %s' $status "$stderr"
  [ -n "$report" ] && printf ', report: %s' "$(cat "$report" 2>/dev/null)"
}
# The report file holds the message without the line's first words, as testlib's checkers write it.
judge_testlib_checker() { # <label> <checker> <rule>
  local files=$work/fixtures/$3 report=$2.report
  local right_message=${right_line[$3]#ok } wrong_message=${wrong_line[$3]#wrong answer }
  expect "$1, right output" "exit 0: ${right_line[$3]}" "$(testlib_report "$2" "$files/right" "$files/ans")"
  expect "$1, wrong output" "exit 1: ${wrong_line[$3]}" "$(testlib_report "$2" "$files/wrong" "$files/ans")"
  expect "$1, right output, report file" "exit 0: ${right_line[$3]}, report: $right_message" \
    "$(testlib_report "$2" "$files/right" "$files/ans" "$report")"
  expect "$1, wrong output, report file" "exit 1: ${wrong_line[$3]}, report: $wrong_message" \
    "$(testlib_report "$2" "$files/wrong" "$files/ans" "$report")"
  expect "$1, wrong output, XML report file and a group" \
    "exit 1: ${wrong_line[$3]}, report: <?xml version=\"1.0\" encoding=\"utf-8\"?><result outcome = \"wrong-answer\">\
$wrong_message</result>" \
    "$(testlib_report "$2" "$files/wrong" "$files/ans" "$report" -appes --group g1)"
  expect "$1, missing output file" "exit 2: wrong output format ${missing_line#FAIL }, report: ${missing_line#FAIL }" \
    "$(testlib_report "$2" "$missing" "$files/ans" "$report")"
  expect "$1, missing answer file" "exit 3: $missing_line, report: ${missing_line#FAIL }" \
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
  expect "$1, right output" "exit 0: [1.0] [translate:success"$'\n'"ADMIN_MESSAGE: ${right_line[$3]}]" \
    "$(cms_report "$2" "$files/ans" "$files/right")"
  expect "$1, wrong output" "exit 0: [0.0] [translate:wrong"$'\n'"ADMIN_MESSAGE: ${wrong_line[$3]}]" \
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

# CMS's loader for TPS tasks compiles checker/checker.cpp in the task's directory with its own command,
# which the setup block runs.
check_cms_tps_source() { # <rule>
  local setup=$work/cms-tps-source.$1
  run_source_setup cms-tps-source-setup "$setup" || return
  judge_cms_checker "CMS checker from a TPS task's source for $1" "$setup/checker/checker" "$1"
}

check_setups_refused "$(documented_rule icpc-setup)"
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
  for convention in icpc testlib cms cms_tps; do
    own_rule=$(documented_rule "${convention//_/-}-source-setup") || { failures=$((failures + 1)); continue; }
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
