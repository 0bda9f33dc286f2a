#!/usr/bin/env bash
# Installs what is missing, builds everything (programs, tests, benchmarks) and runs the whole
# test suite headless. Extra arguments go to ctest (for example -R board). KYX_SANITIZE=address
# does the same with the sanitizers (scripts/env.sh); KYX_TARGETS names the only targets to build.
source "$(dirname "$0")/env.sh"
kyx_configure
# shellcheck disable=SC2086
cmake --build "$KYX_BUILD" -j"$JOBS" ${KYX_TARGETS:+--target $KYX_TARGETS}
kyx_built
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$KYX_BUILD" --output-on-failure -j"$JOBS" "$@"
