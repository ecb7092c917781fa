# Sourced by the shell tests: runs the rest of the test in a mount namespace of its own whose
# /tmp is a directory of the build tree, so that a test never touches the machine's record
# path /tmp/_eval.score and can look at what the checks it runs leave in "its" /tmp.
#
# Usage, at the top of a test: enter_private_tmp <work-dir> "$0" "$@"
# The work directory is emptied first; the private /tmp is its subdirectory tmp.
enter_private_tmp() {
  local private_tmp=$1/tmp options
  shift
  if [ "${IN_PRIVATE_TMP-}" = 1 ]; then
    return 0
  fi
  rm -rf "${private_tmp%/tmp}" && mkdir -p "$private_tmp" || exit 1
  # Unprivileged users need a user namespace to be allowed a mount namespace.
  for options in "--mount" "--map-root-user --mount"; do
    # shellcheck disable=SC2086 # the options are meant to split into words
    if unshare $options -- true 2>/dev/null; then
      # shellcheck disable=SC2086
      exec unshare $options -- env IN_PRIVATE_TMP=1 \
        sh -c 'mount --bind "$1" /tmp && shift && exec bash "$@"' sh "$private_tmp" "$@"
    fi
  done
  echo "cannot make a private mount namespace for the test" >&2
  exit 1
}
