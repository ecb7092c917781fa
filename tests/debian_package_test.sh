#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as Debian would: its control
# fields, the changelog's version, the dependencies that the programs' shared libraries call for
# (none for a static build), the source packages of the libraries a static build links in
# (Built-Using), exactly the files it should hold (the record checkers in /usr/bin, the front-ends
# in /usr/libexec/quarn-checkers, the man pages and the guides they point at compressed with
# gzip -9n, the copyright file with the project's license, the changelog, the lintian overrides
# and each program's single source file as the build made it) with their modes and owners, and
# stripped programs. Then lintian must pass it with no error and no warning, when lintian is
# installed. Last, it unpacks the package into a scratch root and runs every packaged program
# from there on a right and a wrong answer that every rule judges alike.
#
# Usage: debian_package_test.sh <build-dir> <version> <work-dir> <source-dir> <checker>... -- <front-end>...
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

build=$1 version=$2 work=$3 source_dir=$4 man_pages=$4/docs/man
shift 4
checkers=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  checkers+=("$1")
  shift
done
shift
front_ends=("$@")
package_name=quarn-checkers
front_end_dir=usr/libexec/$package_name
doc_dir=usr/share/doc/$package_name
guides=(judges.md choosing.md)
front_end_page=quarn-judge-frontends.1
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
root=$work/root
dpkg-deb -x "$package" "$root" || exit 1
field() { dpkg-deb -f "$package" "$1"; }

expect "package name" $package_name "$(field Package)"
expect "package section" utils "$(field Section)"
expect "Maintainer is set" yes "$([ -n "$(field Maintainer)" ] && echo yes || echo no)"
expect "Description has a summary and an extended description" yes \
  "$([ "$(field Description | grep -c '^ [^ ]')" -ge 2 ] && echo yes || echo no)"
changelog=$root/usr/share/doc/$package_name/changelog.Debian.gz
latest_entry=$(zcat "$changelog" 2>/dev/null | head -n 1)
expect "the changelog's latest entry is for the package's version" \
  "$package_name ($(field Version)) unstable; urgency=medium" "$latest_entry"
expect "the package's version is the project's, with a Debian revision" "$version" "$(field Version | sed 's/-[0-9]*$//')"
copyright=$root/$doc_dir/copyright
expect "the copyright file is in the machine-readable format" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "$(head -n 1 "$copyright" 2>/dev/null)"
# The license of every file is the project's: the text of LICENSE from its permission notice on,
# as the copyright file's License paragraph holds it (indented, with "." for a blank line).
expect "the copyright file gives every file the Expat (MIT) license" "Files: * License: Expat" \
  "$(grep -E '^(Files|License):' "$copyright" 2>/dev/null | head -n 2 | tr '\n' ' ' | sed 's/ $//')"
expect "the copyright file's Expat license text is LICENSE's" "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")" \
  "$(awk '/^License: Expat$/ && ++seen == 2 { inside = 1; next } inside && /^[^ ]/ { exit }
          inside { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$copyright" 2>/dev/null)"
expect "LICENSE names the copyright holders" "Copyright (c) 2026 the quarn checkers developers" \
  "$(grep '^Copyright' "$source_dir/LICENSE")"

# Installed-Size is in KiB; directories and the rounding of each file may add a little.
file_kib=$(find "$root" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int((bytes + 1023) / 1024) }')
installed_size=$(field Installed-Size)
expect "Installed-Size ($installed_size KiB) is about the unpacked files' $file_kib KiB" yes \
  "$([ "$installed_size" -ge "$file_kib" ] && [ "$installed_size" -le $((file_kib + file_kib / 20)) ] && echo yes || echo no)"

programs=()
for checker in "${checkers[@]}"; do programs+=("$root/usr/bin/$checker"); done
for front_end in "${front_ends[@]}"; do programs+=("$root/$front_end_dir/$front_end"); done

# Each shared library the programs need must come from a package that the package depends on.
# A program that needs none and is not position independent is statically linked, as lintian
# sees it, and the package must say in its overrides that it is so on purpose.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
needed_libraries=$(for program in "${programs[@]}"; do
  LC_ALL=C readelf --dynamic "$program" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
done | sort -u)
depends=$(field Depends)
depended_on=$(tr ',|' '\n' <<<"$depends" | awk '{ print $1 }')
for library in $needed_libraries; do
  provider=$(dpkg-query --search "*/$multiarch/$library" 2>/dev/null | sed -n '1s/[:,].*//p')
  expect "a package holds $library" yes "$([ -n "$provider" ] && echo yes || echo no)"
  expect "Depends (${depends:-empty}) names $provider, which holds $library" yes \
    "$(grep -qxF "$provider" <<<"$depended_on" && echo yes || echo no)"
done
static_programs=0
for program in "${programs[@]}"; do
  elf=$(LC_ALL=C readelf --file-header --dynamic "$program" 2>/dev/null)
  if grep -qE 'Type: +EXEC ' <<<"$elf" && ! grep -q '(NEEDED)' <<<"$elf"; then
    static_programs=$((static_programs + 1))
  fi
done
overrides=$root/usr/share/lintian/overrides/$package_name
# A static build links the C library into its programs, and names the source package it came
# from at the version installed here.
glibc_source="glibc (= $(dpkg-query --show --showformat='${source:Version}' libc6-dev 2>/dev/null))"
built_using=$(field Built-Using)
if [ $static_programs -gt 0 ]; then
  expect "a static build depends on nothing" "" "$depends"
  expect "a static build's Built-Using ($built_using) names $glibc_source" yes \
    "$(tr ',' '\n' <<<"$built_using" | sed 's/^ *//' | grep -qxF "$glibc_source" && echo yes || echo no)"
  expect "a static build's lintian overrides allow static programs" yes \
    "$(grep -qx "$package_name: statically-linked-binary" "$overrides" && echo yes || echo no)"
else
  expect "a dynamic build has no Built-Using" "" "$built_using"
  expect "a dynamic build's lintian overrides do not allow static programs" no \
    "$(grep -q statically-linked-binary "$overrides" && echo yes || echo no)"
fi
for program in "${programs[@]}"; do
  sections=$(LC_ALL=C readelf --section-headers --wide "$program" 2>/dev/null | grep -oE ' \.(symtab|debug_[a-z]+) ' | tr -d ' ')
  expect "${program#"$root"/} is stripped" "" "${sections//$'\n'/ }"
done

# A checker's man page: its own, or the page of its family, whose NAME section names it.
page_of() {
  if [ -f "$man_pages/$1.1" ]; then
    echo "$1.1"
    return
  fi
  local page
  for page in "$man_pages"/*.1; do
    if sed -n '/^\.SH NAME/,/^\.SH /p' "$page" | grep -qw -- "$1"; then
      basename "$page"
      return
    fi
  done
}

# Every file with its mode, owner and, for a symbolic link, its target; the directories too.
expected_entries=$(
  for checker in "${checkers[@]}"; do
    echo "-rwxr-xr-x root/root ./usr/bin/$checker"
    page=$(page_of "$checker")
    if [ "$page" = "$checker.1" ]; then
      echo "-rw-r--r-- root/root ./usr/share/man/man1/$checker.1.gz"
    else
      echo "lrwxrwxrwx root/root ./usr/share/man/man1/$checker.1.gz -> $page.gz"
    fi
  done
  for front_end in "${front_ends[@]}"; do
    echo "-rwxr-xr-x root/root ./$front_end_dir/$front_end"
    echo "lrwxrwxrwx root/root ./usr/share/man/man1/$front_end.1.gz -> $front_end_page.gz"
  done
  echo "-rw-r--r-- root/root ./usr/share/man/man1/$front_end_page.gz"
  for guide in "${guides[@]}"; do
    echo "-rw-r--r-- root/root ./$doc_dir/$guide.gz"
  done
  echo "-rw-r--r-- root/root ./usr/share/doc/$package_name/copyright"
  echo "-rw-r--r-- root/root ./usr/share/doc/$package_name/changelog.Debian.gz"
  echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/$package_name"
  for program in "${checkers[@]}" "${front_ends[@]}"; do
    echo "-rw-r--r-- root/root ./usr/share/$package_name/sources/$program.cpp"
  done
  for directory in usr usr/bin usr/libexec "$front_end_dir" usr/share usr/share/doc "usr/share/doc/$package_name" \
    usr/share/man usr/share/man/man1 usr/share/lintian usr/share/lintian/overrides usr/share/$package_name \
    "usr/share/$package_name/sources"; do
    echo "drwxr-xr-x root/root ./$directory/"
  done
)
# The archive's root directory is left out: a package that dpkg-deb made lists it, one of CPack's not.
packaged_entries=$(dpkg-deb -c "$package" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ' | grep -vx 'd[-rwx]* root/root \./')
if ! listing_difference=$(diff <(sort <<<"$expected_entries") <(sort <<<"$packaged_entries")); then
  printf 'FAIL: the package holds other files, modes or owners than it should (<: missing, >: extra)\n%s\n' \
    "$listing_difference"
  failures=$((failures + 1))
fi

# A man page as gzip -9n leaves it: no file name or time stamp in the header, the maximum
# compression flag, and the page's text inside.
for checker in "${checkers[@]}"; do page_of "$checker"; done | sort -u >"$work/pages"
mapfile -t pages <"$work/pages"
for page in "${pages[@]}" $front_end_page; do
  compressed=$root/usr/share/man/man1/$page.gz
  expect "$page.gz header: deflate, no name, no time stamp, maximum compression" "1f 8b 08 00 00 00 00 00 02" \
    "$(od -An -tx1 -N9 "$compressed" 2>/dev/null | tr -s ' ' | sed 's/^ //')"
  expect "$page.gz holds the page" yes "$(zcat "$compressed" 2>/dev/null | cmp -s - "$man_pages/$page" && echo yes || echo no)"
done
expect "changelog.Debian.gz header: no name, no time stamp, maximum compression" "1f 8b 08 00 00 00 00 00 02" \
  "$(od -An -tx1 -N9 "$changelog" 2>/dev/null | tr -s ' ' | sed 's/^ //')"
# The guides that the man pages name, where they name them.
for guide in "${guides[@]}"; do
  compressed=$root/$doc_dir/$guide.gz
  expect "$guide.gz header: no name, no time stamp, maximum compression" "1f 8b 08 00 00 00 00 00 02" \
    "$(od -An -tx1 -N9 "$compressed" 2>/dev/null | tr -s ' ' | sed 's/^ //')"
  expect "$guide.gz holds the guide" yes \
    "$(zcat "$compressed" 2>/dev/null | cmp -s - "$source_dir/docs/$guide" && echo yes || echo no)"
  for page in "${pages[@]}" $front_end_page; do
    expect "$page names /$doc_dir/$guide.gz" yes \
      "$(grep -qF "/usr/share/doc/quarn\\-checkers/$guide.gz" "$man_pages/$page" && echo yes || echo no)"
  done
done

if command -v lintian >/dev/null; then
  if ! lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1; then
    printf 'FAIL: lintian finds errors or warnings:\n%s\n' "$(cat "$work/lintian.log")"
    failures=$((failures + 1))
  fi
else
  echo "lintian is not installed: the package is not checked with it"
fi

for program in "${checkers[@]}" "${front_ends[@]}"; do
  cmp -s "$build/single/$program.cpp" "$root/usr/share/$package_name/sources/$program.cpp"
  expect "the package's single source file of $program is the build's" 0 $?
done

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
  expect "$front_end from the package, right answer" "$right" "$(front_end_report "$root/$front_end_dir/$front_end" "$files/right")"
  expect "$front_end from the package, wrong answer" "$wrong" "$(front_end_report "$root/$front_end_dir/$front_end" "$files/wrong")"
done

echo "package $(basename "$package"): ${#checkers[@]} checkers, ${#front_ends[@]} front-ends, $failures failures"
[ $failures -eq 0 ]
