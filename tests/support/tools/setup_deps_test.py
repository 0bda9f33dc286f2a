#!/usr/bin/env python3
"""setup_deps_test.py SETUP_DEPS [--real | --stopped]

Without an option: two set-ups started together on one empty cache. Both must end with status 0
and the prefix on their last line, the dependencies made once, and the one that came second
must say what it waited for.

With --stopped: a set-up stopped by Ctrl+C (SIGINT to its process group) during the install of
an SDL build, after the install has written SDL's package file and before its headers, as a
newcomer's first set-up may be. The next set-up must finish the cache: every part it needs
whole, and the build that was stopped installed again.

In both, the programs the script drives are stand-ins on PATH that behave as the real ones do
where it matters: apt-get refuses at once while another holds its lock (it does not wait for
the lists' lock), apt-get source leaves a .dsc, dpkg-source unpacks a tree, and cmake configures
for a while (STUB_TICKS quarter seconds, 16 by default), during which a tree or build folder
removed under it fails the configure as ninja and cmake do ("Configuring incomplete"); the build
records its -j, and the install writes SDL's package file, then its headers. Before two set-ups
start together, the test holds apt's lock until both have met it.

With --real (run only when KYX_SETUP_TEST=1, status 77 otherwise), the real tools do it all on a
fresh cache folder: apt, Debian's sources and an SDL build of several minutes."""
import fcntl
import os
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

STUBS = {
    # dpkg-query -W -f=... PACKAGE: installed once the stand-in apt-get has installed.
    "dpkg-query": r'''
[ -f "$STUB/installed" ] || exit 1
printf 'install ok installed'
''',
    # apt-get [-o X]... update|install|source --download-only SPEC
    "apt-get": r'''
while [ "$1" = -o ]; do shift 2; done
hold() {  # hold apt's lock FILE for a moment, or refuse as apt does with LOCK and MESSAGE
  exec 8>>"$STUB/$1"
  if ! flock -n 8; then
    echo "$1 ${SETUP:-}" >>"$STUB/refused"  # what was refused to which set-up, for the test
    echo "Reading package lists..."
    echo "E: Could not get lock $2. It is held by process 4321 (apt-get)" >&2
    echo "E: $3" >&2
    exit 100
  fi
  sleep 0.5
}
case $1 in
  update)
    hold lists.lock /var/lib/apt/lists/lock "Unable to lock directory /var/lib/apt/lists/"
    echo "update" >>"$STUB/log" ;;
  install)
    hold frontend.lock /var/lib/dpkg/lock-frontend \
      "Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?"
    touch "$STUB/installed"
    echo "install" >>"$STUB/log" ;;
  source)
    name=${3%%/*}
    echo "download $name" >>"$STUB/log"
    sleep 0.2
    touch "${name}_1.dsc"
    if [ "$name" = furnace ]; then
      d=$(mktemp -d)
      mkdir -p "$d/furnace-1/src/engine/platform/sound/ymfm"
      touch "$d/furnace-1/src/engine/platform/sound/ymfm/ymfm_opm.h" "$d/furnace-1/src/engine/platform/sound/ymfm/ymfm_opm.cpp"
      tar -czf furnace_1.orig.tar.gz -C "$d" furnace-1
      rm -rf "$d"
    fi ;;
  *) echo "stand-in apt-get: $*" >&2; exit 3 ;;
esac
''',
    # dpkg-source --no-check -x NAME_1.dsc TREE
    "dpkg-source": r'''
tree=$4
sleep 0.2
mkdir "$tree" || exit 2
case $3 in
  libsdl3_*) touch "$tree/CMakeLists.txt" ;;
  imgui_*)
    mkdir "$tree/backends"
    for f in imgui.cpp imgui.h imgui_internal.h imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp \
             imgui_demo.cpp imconfig.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h LICENSE.txt \
             backends/imgui_impl_sdl3.cpp backends/imgui_impl_sdl3.h \
             backends/imgui_impl_sdlrenderer3.cpp backends/imgui_impl_sdlrenderer3.h; do
      touch "$tree/$f"
    done ;;
esac
''',
    # cmake -S TREE -B BUILD ... -DCMAKE_INSTALL_PREFIX=OUT ... | --build BUILD -jN | --install BUILD
    "cmake": r'''
case $1 in
  -S)
    tree=$2 build=$4 out=
    for a in "$@"; do case $a in -DCMAKE_INSTALL_PREFIX=*) out=${a#*=} ;; esac; done
    mkdir -p "$build/CMakeFiles/CMakeScratch"
    echo "$out" >"$build/prefix"
    for i in $(seq "${STUB_TICKS:-16}"); do
      sleep 0.25
      if [ ! -f "$tree/CMakeLists.txt" ] || [ ! -d "$build/CMakeFiles/CMakeScratch" ]; then
        echo "ninja: fatal: chdir to '$build/CMakeFiles/CMakeScratch/TryCompile-x' - No such file or directory" >&2
        echo "-- Configuring incomplete, errors occurred!" >&2
        exit 1
      fi
    done
    echo "configure $out" >>"$STUB/log" ;;
  --build)
    [ -f "$2/prefix" ] || { echo "ninja: error: loading 'build.ninja': No such file or directory" >&2; exit 1; }
    sleep 0.5
    echo "build $(cat "$2/prefix") $3" >>"$STUB/log" ;;
  --install)
    # As SDL's install does: its package file before its headers, under DESTDIR when given.
    # Where $STUB/stall names the prefix, it stalls between the two (saying so in
    # $STUB/stalled) for the test to stop the set-up there.
    prefix=$(cat "$2/prefix") || exit 1
    out=${DESTDIR:-}$prefix
    mkdir -p "$out/lib/cmake/SDL3" "$out/include/SDL3"
    touch "$out/lib/cmake/SDL3/SDL3Config.cmake"
    if [ "$(cat "$STUB/stall" 2>/dev/null)" = "$prefix" ]; then
      touch "$STUB/stalled"
      sleep 60
    fi
    touch "$out/include/SDL3/SDL.h"
    echo "install $prefix" >>"$STUB/log" ;;
  *) echo "stand-in cmake: $*" >&2; exit 3 ;;
esac
''',
    # The deb-src entries are left as the machine has them.
    "tee": 'cat >/dev/null\n',
    "sudo": 'exec "$@"\n',
}


# The cache's prefix under KYX_DEPS_CACHE, and what each part holds when whole.
PREFIX = "deps-v2"
WHOLE = {
    "sdl3": ["lib/cmake/SDL3/SDL3Config.cmake", "include/SDL3/SDL.h"],
    "imgui": ["imgui.cpp", "backends/imgui_impl_sdlrenderer3.cpp"],
    "ymfm": ["ymfm_opm.h", "ymfm_opm.cpp"],
}


def stand_ins(folder):
    for name, body in STUBS.items():
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/usr/bin/env bash\n" + body)
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def hold_lock(path, held, refused, setups):
    """Holds the lock file `path` until each of `setups` was refused it (60 s at the most)."""
    name = os.path.basename(path)
    with open(path, "a") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        held.set()
        end = time.monotonic() + 60
        while time.monotonic() < end:
            try:
                with open(refused) as r:
                    seen = set(r.read().splitlines())
            except OSError:
                seen = set()
            if all(f"{name} {s}" in seen for s in setups):
                break
            time.sleep(0.05)


def at_once(script, envs, timeout):
    """Starts a set-up in each environment together; their (status, stdout, stderr)."""
    runs = [subprocess.Popen(["bash", script], env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             stdin=subprocess.DEVNULL, text=True) for e in envs]
    out = []
    for r in runs:
        try:
            o, e = r.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            r.kill()
            o, e = r.communicate()
            e += "\n(timed out)"
        out.append((r.returncode, o, e))
    return out


def tail(text, n=8):
    return "\n    ".join(text.strip().splitlines()[-n:])


def check_pair(what, results, prefix, failures):
    for name, (status, out, err) in zip("ab", results):
        lines = out.strip().splitlines()
        if status != 0 or not lines or lines[-1] != prefix:
            failures.append(f"{what}, set-up {name}: status {status}, last line {lines[-1:]}, stderr:\n    {tail(err)}")
    waits = [e for _, _, e in results if "setup-deps: waiting for another set-up of " in e]
    if len(waits) != 1:
        failures.append(f"{what}: {len(waits)} set-ups said they waited for the other, not one")


def stubbed_case(script, what, sanitizers, complete, made):
    failures = []
    with tempfile.TemporaryDirectory() as stub, tempfile.TemporaryDirectory() as cache:
        stand_ins(stub)
        prefix = os.path.join(cache, PREFIX)
        if complete:
            for f in WHOLE["sdl3"] + WHOLE["imgui"] + WHOLE["ymfm"] + ["sdl3.made", "imgui.made", "ymfm.made"]:
                os.makedirs(os.path.dirname(os.path.join(prefix, f)), exist_ok=True)
                open(os.path.join(prefix, f), "w").close()
        base = stubbed_env(stub, cache)
        envs = [dict(base, KYX_SANITIZE=s, SETUP=n) for s, n in zip(sanitizers, "ab")]
        # apt busy with something else as they start, until both have met it: both wait for it,
        # and one for the other.
        held = threading.Event()
        holder = threading.Thread(target=hold_lock, args=(os.path.join(stub, "lists.lock"), held,
                                                          os.path.join(stub, "refused"), "ab"))
        holder.start()
        held.wait()
        results = at_once(script, envs, timeout=120)
        holder.join()
        check_pair(what, results, prefix, failures)
        waited = sum("setup-deps: waiting for apt: Could not get lock /var/lib/apt/lists/lock. "
                     "It is held by process 4321 (apt-get)" in e for _, _, e in results)
        if waited != 2:
            failures.append(f"{what}: {waited} set-ups said they waited for apt's lock, not two")
        log = []
        if os.path.exists(os.path.join(stub, "log")):
            with open(os.path.join(stub, "log")) as f:
                log = f.read().splitlines()
        installs = sorted(l for l in log if l.startswith("install /"))
        want = sorted(f"install {os.path.join(prefix, m)}" for m in made)
        if installs != want:
            failures.append(f"{what}: made {installs}, not {want}")
        builds = [l for l in log if l.startswith("build ")]
        if any(not l.endswith(" -j3") for l in builds):
            failures.append(f"{what}: the SDL builds ran as {builds}, not with JOBS=3")
        if not complete and not os.path.exists(os.path.join(prefix, "ymfm", "ymfm_opm.cpp")):
            failures.append(f"{what}: no ymfm in the cache")
    return failures


def stubbed_env(stub, cache):
    env = {k: v for k, v in os.environ.items() if k not in ("KYX_SANITIZE", "JOBS")}
    env.update(PATH=stub + os.pathsep + os.environ["PATH"], STUB=stub, KYX_DEPS_CACHE=cache, JOBS="3")
    return env


def missing_files(prefix, parts):
    return [f"{p}/{f}" for p in parts for f in WHOLE[p.split("-")[0]] if not os.path.exists(os.path.join(prefix, p, f))]


def group_commands(pgid):
    """The command names of the processes of process group `pgid`."""
    names = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                stat_line = f.read()
        except OSError:
            continue
        name, rest = stat_line[stat_line.index("(") + 1:stat_line.rindex(")")], stat_line[stat_line.rindex(")") + 2:].split()
        if int(rest[2]) == pgid:
            names.append(name)
    return names


def stopped_case(script, what, sanitizer, stall):
    """A set-up stopped by Ctrl+C while the SDL build `stall` installs, then the next set-up."""
    failures = []
    with tempfile.TemporaryDirectory() as stub, tempfile.TemporaryDirectory() as cache:
        stand_ins(stub)
        prefix = os.path.join(cache, PREFIX)
        env = dict(stubbed_env(stub, cache), KYX_SANITIZE=sanitizer, STUB_TICKS="1")  # nothing runs beside it
        with open(os.path.join(stub, "stall"), "w") as f:
            f.write(os.path.join(prefix, stall))
        first = subprocess.Popen(["bash", script], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, text=True, start_new_session=True)
        # Stopped once the stall's sleep runs: a shell whose child exits normally after a SIGINT
        # takes it as handled and goes on, as the stand-in's touch could.
        end = time.monotonic() + 60
        while not (os.path.exists(os.path.join(stub, "stalled")) and "sleep" in group_commands(first.pid)) \
                and first.poll() is None and time.monotonic() < end:
            time.sleep(0.05)
        if first.poll() is not None or "sleep" not in group_commands(first.pid):
            first.kill()
            return [f"{what}: the first set-up never reached the install of {stall}:\n    {tail(first.communicate()[1])}"]
        os.killpg(first.pid, signal.SIGINT)
        try:
            first.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(first.pid, signal.SIGKILL)
            first.communicate()
            failures.append(f"{what}: the first set-up did not end on Ctrl+C")
        os.remove(os.path.join(stub, "stall"))
        parts = ["sdl3", "imgui", "ymfm"] + ([f"sdl3-{sanitizer}"] if sanitizer else [])
        status, out, err = at_once(script, [env], timeout=60)[0]
        lines = out.strip().splitlines()
        if status != 0 or lines[-1:] != [prefix]:
            failures.append(f"{what}: the next set-up: status {status}, last line {lines[-1:]}, stderr:\n    {tail(err)}")
        for f in missing_files(prefix, parts):
            failures.append(f"{what}: {f} is missing after the next set-up")
        with open(os.path.join(stub, "log")) as f:
            installed = [l for l in f.read().splitlines() if l == f"install {os.path.join(prefix, stall)}"]
        if len(installed) != 1:
            failures.append(f"{what}: {stall} installed whole {len(installed)} times, not once")
    return failures


def all_at_once(case, script, cases):
    """Runs case(script, *c) for every c of cases in threads of their own; all their failures."""
    found = [[] for _ in cases]
    threads = [threading.Thread(target=lambda i, c: found[i].extend(case(script, *c)), args=(i, c))
               for i, c in enumerate(cases)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return [f for fs in found for f in fs]


def stopped(script):
    return all_at_once(stopped_case, script, [
        # what, KYX_SANITIZE, the SDL build whose install is stopped
        ("stopped in SDL's install", "", "sdl3"),
        ("stopped in the address SDL's install", "address", "sdl3-address"),
    ])


def stubbed(script):
    return all_at_once(stubbed_case, script, [
        # what, KYX_SANITIZE of the two set-ups, whether the cache is complete before, what is made
        ("plain, plain", ("", ""), False, ["sdl3"]),
        ("address, address", ("address", "address"), False, ["sdl3", "sdl3-address"]),
        ("address, thread on a complete cache", ("address", "thread"), True, ["sdl3-address", "sdl3-thread"]),
    ])


def real(script):
    if os.environ.get("KYX_SETUP_TEST") != "1":
        print("skipped: builds SDL on a fresh cache for minutes; KYX_SETUP_TEST=1 runs it")
        return None
    failures = []
    with tempfile.TemporaryDirectory() as cache:
        env = {k: v for k, v in os.environ.items() if k != "KYX_SANITIZE"}
        env.update(KYX_DEPS_CACHE=cache, JOBS=env.get("JOBS", "2"))
        results = at_once(script, [env, env], timeout=3600)
        prefix = os.path.join(cache, PREFIX)
        check_pair("real", results, prefix, failures)
        for f in missing_files(prefix, ["sdl3", "imgui", "ymfm"]):
            failures.append(f"real: {f} is missing from the cache")
    return failures


def main():
    # Ctrl+C of the stopped set-up ends it only where SIGINT is not ignored, as a shell that runs
    # commands in the background leaves it for them: the set-ups get the default action.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    script = sys.argv[1]
    mode = sys.argv[2] if len(sys.argv) > 2 else ""
    failures = {"--real": real, "--stopped": stopped}.get(mode, stubbed)(script)
    if failures is None:
        return 77
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
