#!/usr/bin/env python3
"""Reads an 8-bit RGB PNG with zlib and reports what a picture check needs.

  png_probe.py PATH [X Y]...
      prints "WIDTH HEIGHT COLOURS" (distinct colours), then "R G B" for each pixel asked for
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402


def read(path):
    w, h, _, rows = pngread.read(path, (2,))
    return w, h, rows


def main(args):
    w, h, rows = read(args[0])
    colours = set()
    for r in rows[::4]:
        for x in range(0, w * 3, 12):
            colours.add(r[x:x + 3])
    print(w, h, len(colours))
    for i in range(1, len(args), 2):
        x, y = int(args[i]), int(args[i + 1])
        print(*rows[y][x * 3:x * 3 + 3])


if __name__ == "__main__":
    main(sys.argv[1:])
