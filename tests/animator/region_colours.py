#!/usr/bin/env python3
"""region_colours.py PATH X0 Y0 X1 Y1 R,G,B...: prints, for each colour, how many pixels of the
rectangle [X0, X1) x [Y0, Y1) have it, then how many have none of them."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pngread import read  # noqa: E402


def main(args):
    w, h, ch, rows = read(args[0])
    x0, y0, x1, y1 = (int(a) for a in args[1:5])
    want = [bytes(int(v) for v in c.split(",")) for c in args[5:]]
    counts = {c: 0 for c in want}
    other = 0
    for y in range(y0, min(y1, h)):
        row = rows[y]
        for x in range(x0, min(x1, w)):
            px = bytes(row[x * ch:x * ch + 3])
            if px in counts:
                counts[px] += 1
            else:
                other += 1
    print(" ".join(str(counts[c]) for c in want), other)


if __name__ == "__main__":
    main(sys.argv[1:])
