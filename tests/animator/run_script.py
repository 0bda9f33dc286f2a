#!/usr/bin/env python3
"""run_script.py ANIMATORKYX SCRIPT: one script-driven run of the editor under a virtual X server.

Makes a fresh folder, builds the script's fixture in it, runs
  xvfb-run -a animatorkyx --script SCRIPT --size 1280x800 [ARGS]
there (relative paths of the script and its arguments are inside that folder, the settings folder
is inside it too) and judges the run. Exits 0 when it passed, 77 when xvfb-run is missing (the
test is skipped), 1 otherwise; a failed run keeps its folder and prints where it is.

Comment lines of the script steer the run:
  # fixture: NAME    builds the folder with NAME(folder) of scripts/fixtures.py (default: empty)
  # args: ...        more options for animatorkyx, split as a shell would
  # exit: N          the exit code the run must end with (default 0)
  # output: TEXT     a line of standard output that must contain TEXT (any number of these)
A sibling NAME.py may define setup(folder), run after the fixture, and check(folder, output),
run after the program to judge its files (shots through support/pngread.py); a failed assert in
either fails the test.

Every run must also end with the summary line "script: N checks, F failed" agreeing with the exit
code, and must write nothing into the settings folder (a test run saves no settings or layout)."""
import importlib.util
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))


def directives(text):
    found = {"fixture": [], "args": [], "exit": [], "output": []}
    for line in text.split("\n"):
        m = re.match(r"#\s*(fixture|args|exit|output):\s?(.*?)\s*$", line)
        if m:
            found[m.group(1)].append(m.group(2))
    return found


def sibling(script):
    path = os.path.splitext(script)[0] + ".py"
    if not os.path.exists(path):
        return None
    spec = importlib.util.spec_from_file_location("script_check", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def snapshot(folder):
    out = {}
    for root, _, files in os.walk(folder):
        for f in files:
            p = os.path.join(root, f)
            out[os.path.relpath(p, folder)] = open(p, "rb").read()
    return out


def run(binary, script, folder):
    text = open(script, encoding="utf-8").read()
    d = directives(text)
    settings = os.path.join(folder, ".data", "Orvex", "Kyxride")
    os.makedirs(settings)
    work = os.path.join(folder, "work")
    os.makedirs(work)
    for name in d["fixture"]:
        import fixtures
        getattr(fixtures, name)(work)
    extra = sibling(script)
    if extra and hasattr(extra, "setup"):
        extra.setup(work)
    before = snapshot(settings)
    args = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "env", "XDG_DATA_HOME=" + os.path.join(folder, ".data"), "SDL_VIDEODRIVER=x11",
            binary, "--script", script, "--size", "1280x800"]
    for a in d["args"]:
        args += shlex.split(a)
    # Parallel runs can race for a display number; a server that did not start is tried again.
    for _ in range(3):
        done = subprocess.run(args, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        if b"Xvfb failed to start" not in done.stderr:
            break
    output = done.stdout.decode("utf-8", "replace")
    sys.stdout.write(output)
    sys.stdout.write(done.stderr.decode("utf-8", "replace"))
    faults = []
    want = int(d["exit"][-1]) if d["exit"] else 0
    if done.returncode != want:
        faults.append("exit code %d, expected %d" % (done.returncode, want))
    lines = output.rstrip("\n").split("\n")
    m = re.fullmatch(r"script: (\d+) checks, (\d+) failed", lines[-1])
    if not m:
        faults.append("no summary line at the end")
    elif (int(m.group(2)) > 0) != (done.returncode == 1):
        faults.append("the summary disagrees with the exit code")
    for text_ in d["output"]:
        if not any(text_ in line for line in lines):
            faults.append("no output line contains %r" % text_)
    if snapshot(settings) != before:
        faults.append("the run wrote into the settings folder")
    if extra and hasattr(extra, "check") and not faults:
        try:
            extra.check(work, output)
        except AssertionError as e:
            faults.append("check: %s" % e)
    return faults


def main(argv):
    if shutil.which("xvfb-run") is None:
        print("xvfb-run is not installed: skipped")
        return 77
    binary, script = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    folder = tempfile.mkdtemp(prefix="kyx-script-")
    try:
        faults = run(binary, script, folder)
    except Exception as e:  # a broken fixture or check is a failed test, with its folder kept
        faults = ["%s: %s" % (type(e).__name__, e)]
    if faults:
        for f in faults:
            print("FAULT:", f)
        print("kept", folder)
        return 1
    shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
