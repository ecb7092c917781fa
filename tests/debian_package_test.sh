#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control fields, unpacks it into a
# scratch root and runs the packaged checkers and wrappers from there, each on a right and a
# wrong answer that every checker judges alike.
#
# Usage: debian_package_test.sh <build-dir> <version> <work-dir> <checker>...
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

build=$1 version=$2 work=$3
shift 3
checkers=("$@")
failures=0
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  expected: %q\n  got:      %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
packages=("$work"/package/*.deb)
expect "one package built" 1 "${#packages[@]}"
package=${packages[0]}
expect "package name" quarn-checkers "$(dpkg-deb -f "$package" Package)"
expect "package version" "$version" "$(dpkg-deb -f "$package" Version)"
expect "package section" utils "$(dpkg-deb -f "$package" Section)"
for field in Maintainer Description Depends; do
  expect "$field is set" yes "$([ -n "$(dpkg-deb -f "$package" "$field")" ] && echo yes || echo no)"
done

root=$work/root
dpkg-deb -x "$package" "$root" || exit 1
libexec=$root/usr/libexec/quarn-checkers
files=$work/files
mkdir -p "$files"
printf '7\n' >"$files/ans"
printf '7\n' >"$files/right"
printf '8\n' >"$files/wrong"
for checker in "${checkers[@]}"; do
  program=$root/usr/bin/$checker
  expect "$checker is packaged" yes "$([ -x "$program" ] && echo yes || echo no)"
  expect "$checker's man page is packaged" yes \
    "$([ -f "$root/usr/share/man/man1/$checker.1" ] && echo yes || echo no)"

  rm -f /tmp/_eval.score
  "$program" /dev/null "$files/right" "$files/ans"
  expect "$checker from the package judges a right answer" "1 10" "$? $(tail -n 1 /tmp/_eval.score)"
  "$libexec/validator_0_1" "$program" /dev/null "$files/right" "$files/ans" >/dev/null
  expect "packaged 0/1 wrapper with $checker, right answer" 0 $?
  "$libexec/validator_0_1" "$program" /dev/null "$files/wrong" "$files/ans" >/dev/null
  expect "packaged 0/1 wrapper with $checker, wrong answer" 1 $?
  mkdir -p "$files/feedback"
  "$libexec/validator_42_43" "$program" /dev/null "$files/ans" "$files/feedback" <"$files/right"
  expect "packaged 42/43 wrapper with $checker, right answer" 42 $?
done

echo "package $(basename "$package"): $failures failures"
[ $failures -eq 0 ]
