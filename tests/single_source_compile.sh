#!/usr/bin/env bash
# Compiles a program's single source file as a judge does: the file alone in a directory of its
# own, no include path, and no other options than the standard, the optimization and the warnings,
# any of which fails the test. The program goes to <program-dir>, where the end-to-end tests that
# run after this one take it from. The file's first line is its license, which a judge that copies
# it into a tree of its own keeps with it. Compiled under C++17, as by a compiler left at that default
# standard, and without a standard named, where the compiler's default is older than C++20, the
# file must stop with the one error that names the flag it needs.
#
# Usage: single_source_compile.sh <compiler> <single-source-file> <work-dir> <program-dir>
set -eu
compiler=$1 source=$2 work=$3 programs=$4
program=$(basename "$source" .cpp)

rm -rf "$work" "${programs:?}/$program"
mkdir -p "$work" "$programs"
cp "$source" "$work/"
cd "$work"

if [ "$(head -n 1 "$program.cpp")" != "// SPDX-License-Identifier: MIT" ]; then
  echo "FAIL: $program.cpp does not begin with its license line: $(head -n 1 "$program.cpp")"
  exit 1
fi

default_standard=$("$compiler" -x c++ -E -P - <<<__cplusplus | tr -d ' L')
older_standards=(-std=c++17)
[ "$default_standard" -ge 202002 ] || older_standards+=(default)
for standard in "${older_standards[@]}"; do
  [ "$standard" = default ] && options=() || options=("$standard")
  if diagnostics=$("$compiler" -O2 "${options[@]}" "$program.cpp" -o older-standard 2>&1); then
    echo "FAIL: $program.cpp compiles with the standard $standard ($default_standard by default)"
    exit 1
  fi
  errors=$(grep 'error:' <<<"$diagnostics")
  if [ "$(wc -l <<<"$errors")" -ne 1 ] ||
    ! grep -qF "$program needs C++20: compile it with -std=c++20 or -std=gnu++20" <<<"$errors"; then
    printf 'FAIL: %s with the standard %s stops with other errors than the one that names -std=c++20:\n%s\n' \
      "$program.cpp" "$standard" "$diagnostics"
    exit 1
  fi
done

"$compiler" -O2 -std=c++20 -Wall -Wextra -Wpedantic -Werror "$program.cpp" -o "$programs/$program"
