#!/usr/bin/env python3
"""run_sh_test.py RUN_SH: scripts/run.sh's target check against a stub cmake.

The stub lists 20,000 targets (about 400 KB, far more than a pipe holds) with the program first,
last, missing or only as part of longer names, or fails as cmake does without a build. The check
runs as run.sh runs it, under "set -euo pipefail"."""
import os
import stat
import subprocess
import sys
import tempfile

FILLER = 20000


def stub(folder, before, after, status=0, message=""):
    """A cmake that prints BEFORE, FILLER filler targets and AFTER, then exits with STATUS."""
    path = os.path.join(folder, "cmake")
    with open(path, "w") as f:
        f.write("#!/usr/bin/env bash\n")
        f.write('[[ "$*" == "--build %s --target help" ]] || { echo "stub: $*" >&2; exit 3; }\n'
                % os.path.join(folder, "build"))
        for line in before:
            f.write(f"echo '{line}'\n")
        f.write(f'for ((i = 0; i < {FILLER}; ++i)); do echo "lib/filler_$i.o: CXX_COMPILER__x"; done\n')
        for line in after:
            f.write(f"echo '{line}'\n")
        if message:
            f.write(f"echo '{message}' >&2\n")
        f.write(f"exit {status}\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def check(run_sh, folder, target):
    script = 'set -euo pipefail; source "$1"; kyx_has_target "$2"'
    env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"],
               KYX_BUILD=os.path.join(folder, "build"))
    return subprocess.run(["bash", "-c", script, "check", run_sh, target], env=env,
                          capture_output=True, text=True, timeout=60)


def main():
    run_sh = sys.argv[1]
    build = "{build}"
    missing = f"the build in {build} has no target kyx_world (cmake --build {build} --target help lists none)\n"
    cases = [
        # what, lines before the filler, lines after it, stub status, stub message, status, stderr
        ("listed first", ["all: phony", "kyx_world: phony"], ["kyxride: phony"], 0, "", 0, ""),
        ("listed last", ["all: phony"], ["kyx_world: phony"], 0, "", 0, ""),
        ("missing", ["all: phony"], ["kyxride: phony"], 0, "", 1, missing),
        ("only inside longer names", ["kyx_world_test: phony", "bin/kyx_world: phony", "xkyx_world: phony"],
         [], 0, "", 1, missing),
        # The listing is passed on whole, cmake's own message last.
        ("cmake fails", [], [], 1, "Error: could not load cache", 1,
         (f"cannot list the targets of the build in {build}:\nlib/filler_0.o", "Error: could not load cache\n")),
    ]
    failures = []
    for what, before, after, status, message, want_status, want_err in cases:
        with tempfile.TemporaryDirectory() as folder:
            stub(folder, before, after, status, message)
            r = check(run_sh, folder, "kyx_world")
            here = lambda text: text.replace(build, os.path.join(folder, "build"))
            if isinstance(want_err, tuple):
                err_ok = r.stderr.startswith(here(want_err[0])) and r.stderr.endswith(want_err[1])
            else:
                err_ok = r.stderr == here(want_err)
            if r.returncode != want_status or not err_ok:
                failures.append(f"{what}: status {r.returncode} (want {want_status}), stderr {r.stderr[:300]!r}")
            if r.stdout:
                failures.append(f"{what}: stdout {r.stdout[:300]!r}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
