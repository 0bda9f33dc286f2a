#!/usr/bin/env python3
"""Reads an 8-bit RGB or RGBA PNG with zlib and struct.

  shot_probe.py PATH ROW
      prints "WIDTH HEIGHT ALPHA_MIN", then the x of every pixel of ROW whose colour differs from
      the pixel before it (the edges of panels and lines along that row)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402


def main(args):
    w, h, ch, rows = pngread.read(args[0])
    alpha = min(r[x] for r in rows[::7] for x in range(3, w * ch, ch * 5)) if ch == 4 else 255
    print(w, h, alpha)
    y = int(args[1])
    row = rows[y]
    px = [row[x * ch:x * ch + 3] for x in range(w)]
    print(" ".join(str(x) for x in range(1, w) if px[x] != px[x - 1]))


if __name__ == "__main__":
    main(sys.argv[1:])
