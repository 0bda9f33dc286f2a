# shellcheck shell=bash
# Shared by the project's commands: installs the dependencies, then configures the build.
# Sourced, not run. Leaves KYX_DEPS and KYX_BUILD set.
set -euo pipefail
KYX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KYX_BUILD=${KYX_BUILD:-$KYX_ROOT/build}
KYX_DEPS=$("$KYX_ROOT/scripts/setup-deps.sh" | tail -n 1)
# The compiler cache lives outside the repository; paths are hashed relative to the clone, so
# a fresh clone elsewhere hits the cache too.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kyxride/ccache}
export CCACHE_BASEDIR=$KYX_ROOT
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
JOBS=${JOBS:-$(nproc)}

# Extra arguments go to cmake (for example -DKYX_COVERAGE=ON).
kyx_configure() {
  cmake -S "$KYX_ROOT" -B "$KYX_BUILD" -G Ninja -DKYX_DEPS="$KYX_DEPS" "$@" >/dev/null
}
