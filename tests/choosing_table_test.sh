#!/usr/bin/env bash
# Reprints the decision table of docs/choosing.md with the built checkers and fails when the
# page holds a different one, so that the verdicts shown there are the programs' own.
# Usage: choosing_table_test.sh <source-dir> <build-dir> <work-dir>
set -u
. "$(dirname "$0")/support/private_tmp.bash"
enter_private_tmp "$3" "$0" "$@"

source_dir=$1 build=$2
page=$source_dir/docs/choosing.md
documented=$(awk '/table printed by docs\/choosing_table/ { inside = 1; next }
                  /<!-- end of table -->/ { inside = 0 }
                  inside' "$page")
current=$("$source_dir/docs/choosing_table" "$build") || exit 1
if [ "$documented" != "$current" ]; then
  echo "FAIL: the table in $page is not what docs/choosing_table prints now:"
  diff <(echo "$documented") <(echo "$current")
  exit 1
fi
echo "the decision table matches the checkers ($(wc -l <<<"$current") lines)"
