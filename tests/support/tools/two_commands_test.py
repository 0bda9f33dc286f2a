#!/usr/bin/env python3
"""two_commands_test.py SCRIPTS: scripts/run.sh and scripts/test.sh of one checkout started
together, as a newcomer does in two terminals.

The scripts run from a copy of the checkout's scripts folder whose setup-deps.sh is a stand-in
that names a prefix, with stand-ins for cmake and ctest on PATH: a configure or a build of the
build folder while another is under way there fails as cmake and ninja do ("Configuring
incomplete"). Both commands must end with status 0, one of them saying that it waited. Neither holds the folder once it has built: the program run.sh starts waits for the
test run of test.sh, and the test run waits for the program, whichever came first."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

CMAKE = r'''#!/usr/bin/env bash
# configure: -S ROOT -B BUILD ...; --build BUILD --target help; --build BUILD -jN [--target X]
busy() {  # one configure or build of a folder at a time
  if ! mkdir "$1/busy" 2>/dev/null; then
    echo "CMake Error: ninja: fatal: chdir to '$1/CMakeFiles/CMakeScratch/TryCompile-x' - No such file or directory" >&2
    echo "-- Configuring incomplete, errors occurred!" >&2
    exit 1
  fi
  sleep 1
  rmdir "$1/busy"
}
case $1 in
  -S) mkdir -p "$4"; busy "$4"; echo "configure" >>"$LOG" ;;
  --build)
    if [ "$*" = "--build $2 --target help" ]; then echo "kyx_world: phony"; exit 0; fi
    busy "$2"
    mkdir -p "$2/bin"
    printf '#!/bin/sh\nfor i in $(seq 100); do [ -f "$MARKS/tested" ] && { touch "$MARKS/ran"; echo ran; exit 0; }; sleep 0.1; done\nexit 9\n' >"$2/bin/kyx_world"
    chmod +x "$2/bin/kyx_world"
    echo "build" >>"$LOG" ;;
  *) echo "stand-in cmake: $*" >&2; exit 3 ;;
esac
'''

# The tests: they end once the program has run, or after 10 s of waiting for it.
CTEST = r'''#!/usr/bin/env bash
touch "$MARKS/tested"
for i in $(seq 100); do [ -f "$MARKS/ran" ] && exit 0; sleep 0.1; done
echo "the program never ran" >&2
exit 8
'''


def main():
    scripts = sys.argv[1]
    failures = []
    for first in ("run.sh", "test.sh"):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "scripts"))
            for name in ("env.sh", "run.sh", "test.sh"):
                shutil.copy(os.path.join(scripts, name), os.path.join(root, "scripts", name))
            stubs, marks = os.path.join(root, "stubs"), os.path.join(root, "marks")
            os.makedirs(stubs)
            os.makedirs(marks)
            for path, body in ((os.path.join(root, "scripts", "setup-deps.sh"), f"#!/bin/sh\necho {root}/deps\n"),
                               (os.path.join(stubs, "cmake"), CMAKE), (os.path.join(stubs, "ctest"), CTEST)):
                with open(path, "w") as f:
                    f.write(body)
                os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
            env = {k: v for k, v in os.environ.items() if k not in ("KYX_BUILD", "KYX_SANITIZE", "JOBS")}
            env.update(PATH=stubs + os.pathsep + os.environ["PATH"], LOG=os.path.join(root, "log"), MARKS=marks,
                       JOBS="2", CCACHE_DIR=os.path.join(root, "ccache"))
            commands = {"run.sh": ["bash", os.path.join(root, "scripts", "run.sh"), "kyx_world"],
                        "test.sh": ["bash", os.path.join(root, "scripts", "test.sh")]}
            order = [first, "test.sh" if first == "run.sh" else "run.sh"]
            runs = {}
            for name in order:
                runs[name] = subprocess.Popen(commands[name], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                              stdin=subprocess.DEVNULL, text=True)
                time.sleep(0.3)  # the first one configures meanwhile
            results = {name: (r.wait(timeout=60), *r.communicate()) for name, r in runs.items()}
            for name, (status, out, err) in results.items():
                if status != 0:
                    failures.append(f"{first} first, {name}: status {status}, stdout {out[-300:]!r}, stderr {err[-600:]!r}")
            if "ran" not in results["run.sh"][1]:
                failures.append(f"{first} first: the program did not run")
            said = [name for name, (_, _, err) in results.items() if "waiting for another command building in " in err]
            if len(said) != 1:
                failures.append(f"{first} first: {said or 'neither'} said it waited, not one of them")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
