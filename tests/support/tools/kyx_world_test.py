#!/usr/bin/env python3
"""kyx_world_test.py KYX_WORLD: the tool's command line, run in a fresh working folder.

A folder argument writes the 37 files there; no argument, two, an empty one or one that looks
like an option ("--help") is refused with the usage line and status 2, writing nothing: neither
a folder in the working folder nor files in "/", where an empty folder would put them (files
it put there are removed again)."""
import os
import shutil
import subprocess
import sys
import tempfile

USAGE = "usage: kyx_world <folder>\n"


def rom_names(folder):
    return {n for n in os.listdir(folder) if n.startswith("804213-") or n == "kyx-eeprom.bin"}


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        run = lambda args: subprocess.run([tool, *args], cwd=work, capture_output=True, text=True)
        for args in ([], ["a", "b"], [""], ["--help"], ["-h"]):
            in_root = rom_names("/")
            r = run(args)
            written = rom_names("/") - in_root
            if written:
                failures.append(f"{args}: wrote {len(written)} files into /")
            for name in written:
                os.remove("/" + name)
            got = (r.returncode, r.stdout, r.stderr, sorted(os.listdir(work)))
            if got != (2, "", USAGE, []):
                failures.append(f"{args}: status {got[0]}, stdout {got[1]!r}, stderr {got[2]!r}, folder {got[3]}")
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
