#!/usr/bin/env python3
"""kyx_world_test.py KYX_WORLD: the tool's command line, run in a fresh working folder.

A folder argument writes the 37 files there; no argument, two, an empty one or one that looks
like an option ("--help") is refused with the usage line and status 2, writing nothing.

The tool runs as a user that may write the working folder and nothing else it could reach: an
empty folder would put the files in "/", and a tool that took it then fails to write there
instead of filling it. Started as root, the test runs the tool as the unprivileged user 65534;
it refuses to run at all when that user, or the user it runs as, can write "/".

The tool may need a library that user cannot read (built with a sanitizer it needs SDL's, from
the dependency prefix, which may lie in root's home): the test is then skipped (status 77),
naming it."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

USAGE = "usage: kyx_world <folder>\n"
NOBODY = 65534


def rom_names(folder):
    return {n for n in os.listdir(folder) if n.startswith("804213-") or n == "kyx-eeprom.bin"}


def unprivileged():
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)


def unreadable_libraries(tool):
    """The shared libraries the tool loads that the user it runs as cannot read."""
    listed = subprocess.run(["ldd", tool], capture_output=True, text=True).stdout
    paths = re.findall(r"=> (/\S+)", listed)
    check = subprocess.run(["sh", "-c", 'for f; do [ -r "$f" ] || echo "$f"; done', "sh", *paths],
                           capture_output=True, text=True, preexec_fn=unprivileged)
    return check.stdout.splitlines()


def main():
    unreadable = unreadable_libraries(sys.argv[1])
    if unreadable:
        print(f"skipped: the user the tool runs as cannot read {', '.join(unreadable)}")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as bin:
        # A copy the unprivileged user can run wherever the build lies.
        os.chmod(bin, 0o755)
        tool = shutil.copy(sys.argv[1], bin)
        if os.geteuid() == 0:
            os.chown(work, NOBODY, NOBODY)
        if subprocess.run(["sh", "-c", "test ! -w /"], preexec_fn=unprivileged).returncode != 0:
            print("the tool's user could write /: not run")
            return 1
        run = lambda args: subprocess.run([tool, *args], cwd=work, capture_output=True, text=True,
                                          preexec_fn=unprivileged)
        for args in ([], ["a", "b"], [""], ["--help"], ["-h"]):
            r = run(args)
            got = (r.returncode, r.stdout, r.stderr, sorted(os.listdir(work)))
            if got != (2, "", USAGE, []):
                failures.append(f"{args}: status {got[0]}, stdout {got[1]!r}, stderr {got[2][:200]!r}, folder {got[3]}")
            for name in os.listdir(work):
                shutil.rmtree(os.path.join(work, name))

        r = run(["out"])
        out = os.path.join(work, "out")
        files = rom_names(out) if os.path.isdir(out) else set()
        if r.returncode != 0 or len(files) != 37:
            failures.append(f"['out']: status {r.returncode}, stderr {r.stderr!r}, {len(files)} files")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
