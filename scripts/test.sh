#!/usr/bin/env bash
# Installs what is missing, builds everything (programs, tests, benchmarks) and runs the whole
# test suite headless. Extra arguments go to ctest (for example -R board).
source "$(dirname "$0")/env.sh"
kyx_configure
cmake --build "$KYX_BUILD" -j"$JOBS"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$KYX_BUILD" --output-on-failure -j"$JOBS" "$@"
