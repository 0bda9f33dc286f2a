#!/usr/bin/env bash
# Installs and builds everything the project needs on a Debian 12 machine.
#
# Debian 12 packages come from the machine's own suites. SDL 3, Dear ImGui 1.92 and ymfm come
# from Debian *source* packages of newer suites (deb-src entries only: binaries of another suite
# would replace the system's C library). Sources and the built prefix live in one versioned
# cache folder outside the repository; when it is complete this script does nothing, and a
# set-up stopped part way is finished by the next. Set-ups started together wait for each
# other: the cache by its lock, apt by apt's own.
#
# JOBS, when set, is the number of compile jobs of the SDL build (default: every core).
# Prints the prefix on its last line of standard output.
set -euo pipefail

DEPS_VERSION=2
CACHE_ROOT=${KYX_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kyxride}
case $CACHE_ROOT in /*) ;; *) CACHE_ROOT=$PWD/$CACHE_ROOT ;; esac
PREFIX=$CACHE_ROOT/deps-v$DEPS_VERSION
LOCK=$CACHE_ROOT/setup.lock
# How long a lock of apt's that another program holds is waited for, in seconds.
APT_WAIT=1800

# zenity is the program SDL's file dialogs run on Linux where no desktop portal answers;
# libxtst6 lets the tests click in a window under Xvfb through the XTest extension.
APT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev libstb-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev libxfixes-dev
  libxkbcommon-dev libasound2-dev libpulse-dev libgl-dev libegl-dev libdbus-1-dev libudev-dev
  libwayland-dev wayland-protocols libdecor-0-dev libdrm-dev libgbm-dev
  xvfb xauth dpkg-dev sox libxtst6
  zenity
)

log() { echo "setup-deps: $*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    log "need root to run: $*"; exit 1; fi
}

# apt-get as root. A lock of apt's that another apt or dpkg of this machine holds (another
# set-up installing or updating the lists) is waited for, saying once what for: apt-get itself
# does not wait for the lists' lock. apt speaks English here, so that its message can be read,
# and asks nothing.
apt_get() {
  local errors status waited=0
  while :; do
    status=0
    { errors=$(as_root env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>&1 >&3); } 3>&2 || status=$?
    if [ "$status" -ne 0 ] && [ "$waited" -lt "$APT_WAIT" ] && [[ $errors == *"E: Could not get lock "* ]]; then
      if [ "$waited" -eq 0 ]; then
        log "waiting for apt: $(grep -m 1 -o 'Could not get lock .*' <<<"$errors")"
      fi
      sleep 2
      waited=$((waited + 2))
      continue
    fi
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
    return "$status"
  done
}

# Holds the cache's lock until the script ends (descriptor 9): a set-up of the same cache that
# starts meanwhile waits here, then finds what this one made.
lock_cache() {
  mkdir -p "$CACHE_ROOT"
  exec 9>>"$LOCK"
  if ! flock -n 9; then
    log "waiting for another set-up of $CACHE_ROOT to finish (it holds $LOCK)"
    flock 9
  fi
}

missing_packages() {
  local p
  for p in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  log "installing:" $missing
  apt_get update -o Acquire::Check-Valid-Until=false
  # shellcheck disable=SC2086
  apt_get install -y --no-install-recommends $missing
}

# The mirror this machine already uses, from its own apt configuration: the first enabled
# stanza of debian.sources that is not the security suite, else the first such "deb" line of
# sources.list (options in brackets skipped).
machine_mirror() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk 'BEGIN { RS = "" }
      /(^|\n)Suites:[^\n]*-security/ || /(^|\n)Enabled:[ \t]*no/ { next }
      match($0, /(^|\n)URIs:[ \t]*[^ \t\n]+/) {
        s = substr($0, RSTART, RLENGTH); sub(/^\n?URIs:[ \t]*/, "", s); print s; exit
      }' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) !~ /security/) { print $i; exit }
      }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { log "cannot find the machine's Debian mirror in its apt configuration"; exit 1; }
  echo "$uri"
}

add_source_entries() {
  local list=/etc/apt/sources.list.d/kyxride-src.sources mirror
  mirror=$(machine_mirror)
  if ! grep -qsFx "URIs: $mirror" "$list"; then
    log "adding deb-src entries for trixie, forky and sid"
    as_root tee "$list" >/dev/null <<SRC
Types: deb-src
URIs: $mirror
Suites: trixie forky sid
Components: main
Check-Valid-Until: no
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  apt_get update -o Acquire::Check-Valid-Until=false
}

# Every part of the cache (a downloaded source package, SDL, each sanitized SDL, Dear ImGui,
# ymfm) is a folder that is made in PLACE.part beside its place, moved into place whole and
# then stamped with PLACE.made, written last: a set-up stopped anywhere leaves no part that
# counts as made, and the next one makes that part again. A made part's files are never
# changed (a source folder also holds the scratch trees that builds unpack beside them).
made() { [ -f "$1.made" ]; }

# An empty PLACE.part, and nothing of PLACE counted as made.
begin_part() {
  rm -rf "$1.part" "$1.made"
  mkdir -p "$1.part"
}

# finish_part PLACE [FROM]: FROM (default PLACE.part), its files on disk first, becomes PLACE,
# then PLACE is stamped.
finish_part() {
  local place=$1 from=${2:-$1.part}
  find "$from" -type f -exec sync {} +
  rm -rf "$place"
  mv "$from" "$place"
  rm -rf "$place.part"
  touch "$place.made"
}

# Downloads one source package into the part $1.
fetch_source() {
  local dir=$1 spec=$2
  made "$dir" && return 0
  log "downloading source $spec"
  begin_part "$dir"
  (cd "$dir.part" && apt-get source --download-only "$spec" >&2)
  finish_part "$dir"
}

# build_sdl [address|thread]: SDL into $PREFIX/sdl3, or for a sanitized build into
# $PREFIX/sdl3-<sanitizer>: with frame pointers for AddressSanitizer, whose stacks of allocations
# then go through SDL; built with ThreadSanitizer for that one, which then sees SDL's threads.
build_sdl() {
  local src=$CACHE_ROOT/src/libsdl3 tree out=$PREFIX/sdl3 flags=(-DCMAKE_BUILD_TYPE=Release)
  case ${1:-} in
    address) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS=-fno-omit-frame-pointer) ;;
    thread) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS=-fsanitize=thread
                   -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread) ;;
  esac
  [ -n "${1:-}" ] && out=$PREFIX/sdl3-$1
  fetch_source "$src" libsdl3/trixie
  rm -rf "$src/tree"
  (cd "$src" && dpkg-source --no-check -x "$(ls libsdl3_*.dsc | head -n 1)" tree >&2)
  tree=$src/tree
  log "building SDL 3${1:+ for the $1 sanitizer}"
  rm -rf "$src/build"
  cmake -S "$tree" -B "$src/build" -G Ninja "${flags[@]}" \
        -DCMAKE_INSTALL_PREFIX="$out" -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_STATIC=OFF >&2
  cmake --build "$src/build" -j"${JOBS:-$(nproc)}" >&2
  # Installed under a staging root, so that every path inside names the final place.
  begin_part "$out"
  DESTDIR=$out.part cmake --install "$src/build" >&2
  finish_part "$out" "$out.part$out"
  rm -rf "$src/build" "$tree"
}

take_imgui() {
  local src=$CACHE_ROOT/src/imgui out=$PREFIX/imgui tree f
  fetch_source "$src" imgui/forky
  rm -rf "$src/tree"
  (cd "$src" && dpkg-source --no-check -x "$(ls imgui_*.dsc | head -n 1)" tree >&2)
  tree=$src/tree
  begin_part "$out"
  mkdir "$out.part/backends"
  for f in imgui.cpp imgui.h imgui_internal.h imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp \
           imgui_demo.cpp imconfig.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h LICENSE.txt; do
    cp "$tree/$f" "$out.part/"
  done
  cp "$tree"/backends/imgui_impl_sdl3.* "$tree"/backends/imgui_impl_sdlrenderer3.* "$out.part/backends/"
  finish_part "$out"
  rm -rf "$tree"
}

take_ymfm() {
  local src=$CACHE_ROOT/src/furnace out=$PREFIX/ymfm orig
  fetch_source "$src" furnace/trixie
  orig=$(ls "$src"/furnace_*.orig.tar.* | head -n 1)
  rm -rf "$src/tree" && mkdir -p "$src/tree"
  tar -xf "$orig" -C "$src/tree" --wildcards '*/src/engine/platform/sound/ymfm/*'
  begin_part "$out"
  cp "$(dirname "$(find "$src/tree" -name ymfm_opm.h | head -n 1)")"/* "$out.part/"
  finish_part "$out"
  rm -rf "$src/tree"
}

# The parts a set-up needs: SDL, Dear ImGui and ymfm, and with KYX_SANITIZE (address or thread)
# SDL built once more, for that sanitizer.
PARTS=(sdl3 imgui ymfm)
case ${KYX_SANITIZE:-} in
  address | thread) PARTS+=("sdl3-$KYX_SANITIZE") ;;
esac

ready() {
  local p
  for p in "${PARTS[@]}"; do made "$PREFIX/$p" || return 1; done
}

make_part() {
  case $1 in
    sdl3) build_sdl ;;
    sdl3-*) build_sdl "${1#sdl3-}" ;;
    imgui) take_imgui ;;
    ymfm) take_ymfm ;;
  esac
}

install_packages
# Made parts never change, so a cache that has them all is seen without the lock.
if ready; then
  echo "$PREFIX"
  exit 0
fi
lock_cache
if ! ready; then
  add_source_entries
  mkdir -p "$PREFIX"
  for part in "${PARTS[@]}"; do
    made "$PREFIX/$part" && continue
    if [ -e "$PREFIX/$part" ] || [ -e "$PREFIX/$part.part" ]; then
      log "$PREFIX/$part was left unfinished by a set-up that stopped; making it again"
    fi
    make_part "$part"
  done
  log "dependencies ready in $PREFIX"
fi
echo "$PREFIX"
