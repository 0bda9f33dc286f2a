# shellcheck shell=bash
# Shared by the project's commands: installs the dependencies, then configures the build.
# Sourced, not run. Leaves KYX_DEPS and KYX_BUILD set.
set -euo pipefail
KYX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# KYX_SANITIZE=address (AddressSanitizer with the undefined-behaviour sanitizer) or thread builds
# the project instrumented, in a build folder of its own.
KYX_SANITIZE=${KYX_SANITIZE:-}
KYX_BUILD=${KYX_BUILD:-$KYX_ROOT/build${KYX_SANITIZE:+-$KYX_SANITIZE}}
if [ -n "$KYX_SANITIZE" ]; then
  # What lies in other libraries is suppressed by the files' lines, each with its reason.
  export LSAN_OPTIONS=suppressions=$KYX_ROOT/tests/support/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
  export UBSAN_OPTIONS=print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}
  export TSAN_OPTIONS=suppressions=$KYX_ROOT/tests/support/tsan.supp${TSAN_OPTIONS:+ $TSAN_OPTIONS}
fi
KYX_DEPS=$("$KYX_ROOT/scripts/setup-deps.sh" | tail -n 1)
# The compiler cache lives outside the repository; paths are hashed relative to the clone, so
# a fresh clone elsewhere hits the cache too.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kyxride/ccache}
export CCACHE_BASEDIR=$KYX_ROOT
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
JOBS=${JOBS:-$(nproc)}

# Extra arguments go to cmake (for example -DKYX_COVERAGE=ON). The build folder's lock is taken
# first (descriptor 8) and held until kyx_built or the command's end: a command that configures
# the same folder meanwhile waits, saying so, until this one has built there.
kyx_configure() {
  mkdir -p "$KYX_BUILD"
  exec 8>>"$KYX_BUILD/.kyx-lock"
  if ! flock -n 8; then
    echo "waiting for another command building in $KYX_BUILD to finish (it holds $KYX_BUILD/.kyx-lock)" >&2
    flock 8
  fi
  cmake -S "$KYX_ROOT" -B "$KYX_BUILD" -G Ninja -DKYX_DEPS="$KYX_DEPS" -DKYX_SANITIZE="$KYX_SANITIZE" "$@" >/dev/null
}

# Gives up the build folder's lock.
kyx_built() {
  exec 8>&-
}
