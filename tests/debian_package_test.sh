#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks its control fields and that it holds
# exactly the programs the build makes and the record checkers' man pages, unpacks it into a
# scratch root and runs every packaged program from there on a right and a wrong answer that
# every rule judges alike. Static programs need no other package; dynamic ones depend on the
# libraries they link.
#
# Usage: debian_package_test.sh <build-dir> <version> <work-dir> static|dynamic <checker>... -- <front-end>...
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

build=$1 version=$2 work=$3 linking=$4
shift 4
checkers=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  checkers+=("$1")
  shift
done
shift
front_ends=("$@")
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
for field in Maintainer Description; do
  expect "$field is set" yes "$([ -n "$(dpkg-deb -f "$package" "$field")" ] && echo yes || echo no)"
done
expect "Depends is set for $linking programs" "$([ "$linking" = dynamic ] && echo yes || echo no)" \
  "$([ -n "$(dpkg-deb -f "$package" Depends)" ] && echo yes || echo no)"

expected_files=$(
  for program in "${checkers[@]}" "${front_ends[@]}"; do echo "./usr/bin/$program"; done
  for checker in "${checkers[@]}"; do echo "./usr/share/man/man1/$checker.1"; done
)
packaged_files=$(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }')
if ! listing_difference=$(diff <(sort <<<"$expected_files") <(sort <<<"$packaged_files")); then
  printf 'FAIL: the package holds other files than the programs and man pages (<: missing, >: extra)\n%s\n' \
    "$listing_difference"
  failures=$((failures + 1))
fi

root=$work/root
dpkg-deb -x "$package" "$root" || exit 1
files=$work/files
mkdir -p "$files/feedback"
printf '7\n' >"$files/ans"
printf '7\n' >"$files/right"
printf '8\n' >"$files/wrong"

for checker in "${checkers[@]}"; do
  rm -f /tmp/_eval.score
  "$root/usr/bin/$checker" /dev/null "$files/right" "$files/ans"
  expect "$checker from the package judges a right answer" "1 10" "$? $(tail -n 1 /tmp/_eval.score)"
done

# What a packaged front-end reports for the contestant's output <out>, in its convention's terms.
front_end_report() { # <program> <out>
  case $1 in
    *_icpc) "$1" /dev/null "$files/ans" "$files/feedback" <"$2"; echo "exit $?" ;;
    *_testlib) "$1" /dev/null "$2" "$files/ans" 2>/dev/null; echo "exit $?" ;;
    *_cms) "$1" /dev/null "$files/ans" "$2" 2>/dev/null ;;
    *) echo "no convention for $1" ;;
  esac
}
for front_end in "${front_ends[@]}"; do
  case $front_end in
    *_icpc) right="exit 42" wrong="exit 43" ;;
    *_testlib) right="exit 0" wrong="exit 1" ;;
    *_cms) right="1.0" wrong="0.0" ;;
    *) right="a known convention" wrong=$right ;;
  esac
  expect "$front_end from the package, right answer" "$right" "$(front_end_report "$root/usr/bin/$front_end" "$files/right")"
  expect "$front_end from the package, wrong answer" "$wrong" "$(front_end_report "$root/usr/bin/$front_end" "$files/wrong")"
done

echo "package $(basename "$package"): ${#checkers[@]} checkers, ${#front_ends[@]} front-ends, $failures failures"
[ $failures -eq 0 ]
