#!/usr/bin/env python3
"""Reads an 8-bit RGB or RGBA PNG with zlib and tells how bright a rectangle of it gets: an
interface window's background is dark, its texts and controls are bright.

  png_strip.py PATH X0 Y0 X1 Y1
      prints "BRIGHTEST X Y" for the rectangle [X0, X1) x [Y0, Y1): the largest colour channel
      of its pixels and where it is first found (0 -1 -1 for an empty rectangle)
"""
import sys

import pngread


def main(args):
    w, h, channels, rows = pngread.read(args[0])
    x0, y0, x1, y1 = (int(float(a)) for a in args[1:5])
    best, at = 0, (-1, -1)
    for y in range(max(0, y0), min(h, y1)):
        row = rows[y]
        for x in range(max(0, x0), min(w, x1)):
            value = max(row[x * channels:x * channels + 3])
            if value > best or at == (-1, -1):
                best, at = value, (x, y)
    print(best, *at)


if __name__ == "__main__":
    main(sys.argv[1:])
