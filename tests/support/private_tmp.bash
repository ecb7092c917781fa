# Sourced by the shell tests: runs the rest of the test in a mount namespace of its own whose
# /tmp is a directory of the build tree, so that a test never touches the machine's record
# path /tmp/_eval.score and can look at what the checks it runs leave in "its" /tmp.
#
# Usage, at the top of a test: enter_private_tmp <work-dir> "$0" "$@"
# The work directory is emptied first; the private /tmp is its subdirectory tmp.

# The first components below /tmp of the absolute paths among the arguments (the source and
# build trees may themselves lie under /tmp): they are bound into the private /tmp again, so
# that they stay reachable there.
entries_below_tmp() {
  local tmp path resolved
  tmp=$(realpath /tmp)
  for path in "$@"; do
    case "$path" in /*) ;; *) continue ;; esac
    resolved=$(realpath -m "$path")
    case "$resolved" in "$tmp"/*)
      resolved=${resolved#"$tmp"/}
      printf '%s\n' "${resolved%%/*}" ;;
    esac
  done | sort -u
}

enter_private_tmp() {
  local private_tmp=$1/tmp options entries
  shift
  if [ "${IN_PRIVATE_TMP-}" = 1 ]; then
    return 0
  fi
  rm -rf "${private_tmp%/tmp}" && mkdir -p "$private_tmp" || exit 1
  entries=$(entries_below_tmp "$private_tmp" "$(realpath "$1")" "$@")
  # Unprivileged users need a user namespace to be allowed a mount namespace.
  for options in "--mount" "--map-root-user --mount"; do
    # shellcheck disable=SC2086 # the options are meant to split into words
    if unshare $options -- true 2>/dev/null; then
      # shellcheck disable=SC2086,SC2016
      exec unshare $options -- env IN_PRIVATE_TMP=1 sh -c '
        private_tmp=$1 entries=$2
        shift 2
        exec 9</tmp
        mount --bind "$private_tmp" /tmp || exit 1
        for entry in $entries; do
          mkdir -p "/tmp/$entry" && mount --no-canonicalize --rbind "/proc/self/fd/9/$entry" "/tmp/$entry" || exit 1
        done
        exec 9<&-
        exec bash "$@"' sh "$private_tmp" "$entries" "$@"
    fi
  done
  echo "cannot make a private mount namespace for the test" >&2
  exit 1
}
