#!/usr/bin/env python3
"""window_leak_test.py WINDOW_LEAK: what the address build reports of a program under the tests'
xvfb-run (the wrapper first on PATH), with the leak suppressions the tests run with.

The program draws a texture in a window with SDL's OpenGL renderer, which loads the server's GL
driver and unloads it at quit, leaving the driver's allocations behind: run plainly it must end
with status 0 and no leak report; told to leak, its own allocation must be reported, named by its
function, and the run fail."""
import os
import subprocess
import sys


def run(tool, *args):
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    env.pop("SDL_RENDER_DRIVER", None)
    r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 640x480x24", tool, *args], env=env,
                       capture_output=True, text=True, timeout=120, stdin=subprocess.DEVNULL)
    return r.returncode, r.stdout + r.stderr


def main():
    tool = sys.argv[1]
    failures = []
    status, out = run(tool)
    if status != 0 or "LeakSanitizer" in out or "renderer opengl" not in out:
        failures.append(f"plain run: status {status}, output:\n{out[-3000:]}")
    status, out = run(tool, "leak")
    if status == 0 or "ERROR: LeakSanitizer: detected memory leaks" not in out or " in main " not in out:
        failures.append(f"run with a leak: status {status}, output:\n{out[-3000:]}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
