#!/usr/bin/env bash
# Developer build: configures $KYX_BUILD (default build/) and builds only the given targets, so
# several people can work in one tree without building each other's unfinished folders.
# Usage: KYX_BUILD=/tmp/build-me scripts/dev.sh test_board [more targets...]
source "$(dirname "$0")/env.sh"
kyx_configure
cmake --build "$KYX_BUILD" -j"$JOBS" ${1:+--target "$@"}
