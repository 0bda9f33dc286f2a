#!/usr/bin/env bash
# Installs what is missing, builds one program and starts it with the remaining arguments.
# Usage: scripts/run.sh [kyxride|kyxedit|animatorkyx|trackerkyx|kyx_world] [arguments...]
# (kyx_world FOLDER writes the tests' synthetic ROM set there.)
# Sourced, it only defines kyx_has_target.

# Succeeds when the build in $KYX_BUILD has the target $1; otherwise says on standard error
# what failed. The whole listing is read before it is searched: a search that stopped at the
# first match would end the listing's writer early (SIGPIPE).
kyx_has_target() {
  local listing
  if ! listing=$(cmake --build "$KYX_BUILD" --target help 2>&1); then
    printf 'cannot list the targets of the build in %s:\n%s\n' "$KYX_BUILD" "$listing" >&2
    return 1
  fi
  if [[ $'\n'$listing == *$'\n'"$1:"* ]]; then
    return 0
  fi
  echo "the build in $KYX_BUILD has no target $1 (cmake --build $KYX_BUILD --target help lists none)" >&2
  return 1
}

kyx_run() {
  source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
  local program=kyxride
  case "${1:-}" in
    kyxride|kyxedit|animatorkyx|trackerkyx|kyx_world) program=$1; shift ;;
  esac
  kyx_configure
  kyx_has_target "$program" || exit 1
  cmake --build "$KYX_BUILD" -j"$JOBS" --target "$program"
  kyx_built
  exec "$KYX_BUILD/bin/$program" "$@"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  kyx_run "$@"
fi
