#!/usr/bin/env bash
# Installs what is missing, builds one program and starts it with the remaining arguments.
# Usage: scripts/run.sh [kyxride|kyxedit|animatorkyx|trackerkyx|kyx_world] [arguments...]
# (kyx_world FOLDER writes the tests' synthetic ROM set there.)
source "$(dirname "$0")/env.sh"
program=kyxride
case "${1:-}" in
  kyxride|kyxedit|animatorkyx|trackerkyx|kyx_world) program=$1; shift ;;
esac
kyx_configure
if ! cmake --build "$KYX_BUILD" --target help | grep -q "^$program:"; then
  echo "$program is not built yet" >&2
  exit 1
fi
cmake --build "$KYX_BUILD" -j"$JOBS" --target "$program"
exec "$KYX_BUILD/bin/$program" "$@"
