#!/usr/bin/env python3
"""Reports gcov's counters of the checked routine objects (scripts/coverage.sh).

For every source file of port/logic and port/sound: lines run, branches taken (the edges an
exception takes are left out: every call may unwind), the instruction lines never run, and the
instruction lines of several instructions ("// C434 BEQ; C436 INCB") that ran with a branch
never taken, so that one of their instructions may never have run. An instruction line is an
executable line whose comment begins with an arcade address ("// 79B0 MOV R0,@#0212",
"// 4753 STA saved_x2")."""
import argparse
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys

FOLDERS = ("port/logic/", "port/sound/")
ADDRESS_COMMENT = re.compile(r"//\s*[0-9A-F]{4}(?![0-9A-Za-z_])")
SEVERAL = re.compile(r"//\s*[0-9A-F]{4}\b[^/]*(;\s*|,\s+)[0-9A-F]{4}\b")


def gcov_json(gcda):
    """gcov's JSON record of one object's counters."""
    out = subprocess.run(["gcov", "--json-format", "--branch-probabilities", "--stdout",
                          "--object-directory", os.path.dirname(gcda), gcda],
                         capture_output=True, text=True, check=True,
                         cwd=os.path.dirname(gcda)).stdout
    return [json.loads(doc) for doc in out.splitlines() if doc.startswith("{")]


def collect(build, root, jobs):
    """{relative path: {line: [count, [branch counts]]}} summed over every object."""
    gcdas = [os.path.join(d, f) for d, _, files in os.walk(os.path.abspath(build)) for f in files
             if f.endswith(".gcda")]
    files = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for docs in pool.map(gcov_json, gcdas):
            for doc in docs:
                # Paths may be relative to the compiler's folder (the compiler cache makes
                # them so).
                cwd = doc["current_working_directory"]
                for rec in doc["files"]:
                    path = os.path.relpath(os.path.realpath(os.path.join(cwd, rec["file"])), root)
                    if not path.startswith(FOLDERS):
                        continue
                    lines = files.setdefault(path, {})
                    for ln in rec["lines"]:
                        counts = [b["count"] for b in ln["branches"] if not b["throw"]]
                        entry = lines.setdefault(ln["line_number"], [0, [0] * len(counts)])
                        entry[0] += ln["count"]
                        # A header's line compiled into several objects: the same edges.
                        if len(entry[1]) == len(counts):
                            entry[1] = [a + b for a, b in zip(entry[1], counts)]
                        else:
                            entry[1].extend(counts)
    return files


def percent(part, whole):
    """Rounded down, so that 100.0 means all."""
    return math.floor(1000.0 * part / whole) / 10 if whole else 100.0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--root", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--list", nargs="?", const="", default=None, metavar="TEXT",
                    help="list the instruction lines never run or partly run (of paths "
                         "containing TEXT)")
    args = ap.parse_args()
    root = os.path.realpath(args.root)
    files = collect(args.build, root, args.jobs)
    if not files:
        sys.exit("coverage: no counters under " + args.build)

    def row(name, counts):
        run, lines, taken, edges, instr, unrun, part = counts
        return (f"{name:34} {f'{run}/{lines}':>13} {percent(run, lines):6.1f} "
                f"{f'{taken}/{edges}':>13} {percent(taken, edges):6.1f} {instr:6} {unrun:6} {part:5}")

    header = (f"{'file':34} {'lines':>13} {'%':>6} {'branches':>13} {'%':>6} {'instr':>6} "
              f"{'unrun':>6} {'part':>5}")
    listed = []
    for folder in FOLDERS:
        print(header)
        total = [0] * 7
        for path in sorted(p for p in files if p.startswith(folder)):
            lines = files[path]
            with open(os.path.join(root, path), encoding="utf-8") as f:
                source = f.read().splitlines()
            edges = [b for _, bs in lines.values() for b in bs]
            instr = [n for n in lines if n <= len(source) and ADDRESS_COMMENT.search(source[n - 1])]
            unrun = sorted(n for n in instr if lines[n][0] == 0)
            part = sorted(n for n in instr if lines[n][0] > 0 and SEVERAL.search(source[n - 1])
                          and any(b == 0 for b in lines[n][1]))
            listed += [(path, n, "", source[n - 1].strip()) for n in unrun]
            listed += [(path, n, "partly run: ", source[n - 1].strip()) for n in part]
            counts = [sum(1 for c, _ in lines.values() if c > 0), len(lines),
                      sum(1 for b in edges if b > 0), len(edges), len(instr), len(unrun), len(part)]
            total = [a + b for a, b in zip(total, counts)]
            print(row(path, counts))
        print(row(folder + " (all)", total) + "\n")
    if args.list is not None:
        for path, n, what, text in sorted(listed):
            if args.list in path:
                print(f"{path}:{n}: {what}{text}")


if __name__ == "__main__":
    main()
