# Shared by the judge wrappers in this folder: runs one check with a /tmp of its own and
# classifies the verdict it left. Sourced, not run.
#
# Every checker writes its verdict to the same fixed path /tmp/_eval.score, so two checks that
# share a /tmp overwrite each other's record. Each check therefore runs in a mount namespace
# whose /tmp is a private directory. Where the system allows no namespace, checks are
# serialised on a lock beside the record instead. QUARN_ISOLATION=namespace or =lock forces
# one of the two; the default, auto, takes the namespace when it can.

readonly record_path=/tmp/_eval.score
readonly isolation_failure_status=125

# Prints the program that a checker argument names: a path as given, a bare name from PATH.
checker_path() {
  local name=$1
  if [[ $name == */* ]]; then
    printf '%s\n' "$name"
  elif ! command -v -- "$name"; then
    echo "$name: no such program on PATH" >&2
    return 1
  fi
}

# Prints the unshare options under which a mount namespace with a bound /tmp works here,
# or fails when none does. Unprivileged users need a user namespace as well.
namespace_options() {
  local private_tmp=$1 options
  for options in "--mount" "--map-root-user --mount"; do
    # shellcheck disable=SC2086 # the options are meant to split into words
    if unshare $options -- sh -c 'mount --bind "$1" /tmp' sh "$private_tmp" 2>/dev/null; then
      printf '%s\n' "$options"
      return 0
    fi
  done
  return 1
}

# The namespace way: the checker and the inputs are opened before /tmp is covered, so that
# paths under /tmp still reach it (as /proc/self/fd/N). A path that does not open is passed as
# it is, so that the checker reports it in its own words.
run_in_namespace() {
  local options=$1 private_tmp=$2 checker=$3 in=$4 out=$5 ans=$6 checker_fd out_fd ans_fd
  local checker_argument=$checker out_argument=$out ans_argument=$ans
  if exec {checker_fd}<"$checker"; then
    checker_argument=/proc/self/fd/$checker_fd
  fi 2>/dev/null
  if exec {out_fd}<"$out"; then
    out_argument=/proc/self/fd/$out_fd
  fi 2>/dev/null
  if exec {ans_fd}<"$ans"; then
    ans_argument=/proc/self/fd/$ans_fd
  fi 2>/dev/null
  # shellcheck disable=SC2086
  unshare $options -- sh -c 'mount --bind "$1" /tmp || exit '$isolation_failure_status'; shift; exec "$@"' \
    sh "$private_tmp" "$checker_argument" "$in" "$out_argument" "$ans_argument"
  local status=$?
  [ -n "${checker_fd-}" ] && exec {checker_fd}<&-
  [ -n "${out_fd-}" ] && exec {out_fd}<&-
  [ -n "${ans_fd-}" ] && exec {ans_fd}<&-
  return $status
}

# The fallback: the machine's own /tmp, one check at a time. The old record is removed first,
# so that a check that writes none is never credited with an earlier one.
run_with_lock() {
  local copy=$1 checker=$2 in=$3 out=$4 ans=$5
  {
    flock 9 || return $isolation_failure_status
    rm -f "$record_path"
    if [ -e "$record_path" ]; then
      echo "cannot remove the old record $record_path" >&2
      return $isolation_failure_status
    fi
    "$checker" "$in" "$out" "$ans"
    local status=$?
    [ -f "$record_path" ] && cat "$record_path" >"$copy"
    return $status
  } 9>>"$record_path.lock"
}

# Runs `checker in out ans` and sets check_status (its exit status, 128+N for signal N, or
# 125 when no private /tmp could be had) and check_record (the record it left, empty if none).
run_check() {
  local checker=$1 in=$2 out=$3 ans=$4 work options mode=${QUARN_ISOLATION:-auto}
  check_status=$isolation_failure_status
  check_record=
  work=$(mktemp -d) || return
  mkdir "$work/tmp"
  case $mode in
    auto | namespace)
      if options=$(namespace_options "$work/tmp"); then
        run_in_namespace "$options" "$work/tmp" "$checker" "$in" "$out" "$ans"
        check_status=$?
        cp "$work/tmp/_eval.score" "$work/record" 2>/dev/null
      elif [ "$mode" = auto ]; then
        run_with_lock "$work/record" "$checker" "$in" "$out" "$ans"
        check_status=$?
      else
        echo "no private mount namespace can be made here" >&2
      fi
      ;;
    lock)
      run_with_lock "$work/record" "$checker" "$in" "$out" "$ans"
      check_status=$?
      ;;
    *)
      echo "QUARN_ISOLATION must be auto, namespace or lock, not $mode" >&2
      ;;
  esac
  [ -f "$work/record" ] && IFS= read -r -d '' check_record <"$work/record"
  rm -rf "$work"
}

# Prints accepted, wrong_answer or failed for the last run_check. Accepted needs both the exit
# status 1 and a right record; a wrong answer needs status 0 and a differs record. Anything
# else (a file that could not be opened, a checker that was killed or left no record) failed,
# and must never pass for accepted.
check_verdict() {
  case "$check_status:$check_record" in
    $'1:Right Output!!!\n10\n' | $'1:Right output!!!\n10\n')
      echo accepted ;;
    $'0:Player\'s string differs with the answer!\n0\n' | $'0:Player\'s number differs with the answer!\n0\n')
      echo wrong_answer ;;
    *)
      echo failed ;;
  esac
}

# One line that says what the last run_check gave, for the judge's message.
check_message() {
  local first_line=${check_record%%$'\n'*}
  if [ "$(check_verdict)" != failed ]; then
    printf '%s\n' "$first_line"
  elif [ -n "$first_line" ]; then
    printf 'check failed: %s\n' "$first_line"
  else
    printf 'check failed: no record, exit status %d\n' "$check_status"
  fi
}
