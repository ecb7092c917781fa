#!/usr/bin/env bash
# Compiles a program's single source file as a judge does: the file alone in a directory of its
# own, no include path, and no other options than the standard, the optimization and the warnings,
# any of which fails the test. The program goes to <program-dir>, where the end-to-end tests that
# run after this one take it from.
#
# Usage: single_source_compile.sh <compiler> <single-source-file> <work-dir> <program-dir>
set -eu
compiler=$1 source=$2 work=$3 programs=$4
program=$(basename "$source" .cpp)

rm -rf "$work" "${programs:?}/$program"
mkdir -p "$work" "$programs"
cp "$source" "$work/"
cd "$work"
"$compiler" -O2 -std=c++20 -Wall -Wextra -Wpedantic -Werror "$program.cpp" -o "$programs/$program"
