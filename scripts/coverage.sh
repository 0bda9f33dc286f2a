#!/usr/bin/env bash
# Coverage of the rewritten routines: builds the logic, sound and game suites with the checked
# routine objects instrumented for gcov, in a build folder of its own ($KYX_BUILD-cov, default
# build-cov), runs them and prints, per source file of port/logic and port/sound, the lines and
# branches run and the instruction lines (lines with an arcade-address comment) never run.
# Not part of the normal test run.
# Usage: scripts/coverage.sh [--list[=TEXT]] [--report] [ctest arguments...]
#   --list       also list the instruction lines never run (file:line), of files whose path
#                contains TEXT when given
#   --report     build and run nothing: report the counters of the last run
source "$(dirname "$0")/env.sh"
KYX_BUILD=$KYX_BUILD-cov
report_args=()
run=1
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --list|--list=*) report_args+=("$arg") ;;
    --report) run=0 ;;
    *) ctest_args+=("$arg") ;;
  esac
done
if [ "$run" = 1 ]; then
  kyx_configure -DKYX_COVERAGE=ON
  cmake --build "$KYX_BUILD" -j"$JOBS" --target test_logic test_sound test_game
  # Counters add up over runs: start from zero.
  find "$KYX_BUILD" -name '*.gcda' -delete
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  ctest --test-dir "$KYX_BUILD" -L '^(logic|sound|game)$' --output-on-failure -j"$JOBS" \
    "${ctest_args[@]}" >"$KYX_BUILD/coverage-ctest.log" 2>&1 ||
    { tail -n 30 "$KYX_BUILD/coverage-ctest.log"; echo "coverage: some tests failed" >&2; }
  grep -E "tests passed|tests failed" "$KYX_BUILD/coverage-ctest.log" || true
fi
python3 "$KYX_ROOT/scripts/coverage_report.py" --root "$KYX_ROOT" --build "$KYX_BUILD" \
  --jobs "$JOBS" "${report_args[@]}"
