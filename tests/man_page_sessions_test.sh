#!/usr/bin/env bash
# Runs every example session of a man page, each .EX block whose lines begin with "$ ", in a
# directory of its own and a private /tmp, and fails when what the commands print is not what the
# page shows after them. The programs come from the build: first on PATH, and in the place of
# the package's front-end directory, which the page names them by.
#
# Usage: man_page_sessions_test.sh <man-page> <program-dir> <work-dir>
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

page=$1 programs=$(realpath "$2") work=$3
installed_front_ends=/usr/libexec/quarn-checkers/
export PATH=$programs:$PATH
failures=0 sessions=0

# A line of an .EX block as a reader sees it: the page's escapes for a quote, a minus and a
# backslash undone. Any other escape is left standing, so that the session fails on it.
unescape() {
  local line=${1//\\(aq/\'}
  line=${line//\\-/-}
  printf '%s\n' "${line//\\e/\\}"
}

check_session() { # <block>
  local commands expected actual directory
  sessions=$((sessions + 1))
  commands=$(sed -n 's/^\$ //p' <<<"$1")
  commands=${commands//"$installed_front_ends"/"$programs/"}
  expected=$(grep -v '^\$ ' <<<"$1")
  directory=$work/session.$sessions
  mkdir -p "$directory"
  actual=$(cd "$directory" && sh -c "$commands" 2>&1)
  if [ "$actual" != "$expected" ]; then
    printf 'FAIL: %s, session %d:\n%s\n  expected:\n%s\n  got:\n%s\n' "$(basename "$page")" "$sessions" \
      "$1" "$expected" "$actual"
    failures=$((failures + 1))
  fi
}

block='' inside=''
while IFS= read -r line; do
  case $line in
    .EX) inside=1 block= ;;
    .EE)
      inside=
      [[ $block == '$ '* ]] && check_session "${block%$'\n'}"
      ;;
    *) [ -n "$inside" ] && block+=$(unescape "$line")$'\n' ;;
  esac
done <"$page"

if [ $sessions -eq 0 ]; then
  echo "FAIL: no example session in $page"
  exit 1
fi
echo "$(basename "$page"): $sessions sessions, $failures failed"
[ $failures -eq 0 ]
