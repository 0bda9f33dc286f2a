#!/usr/bin/env python3
"""Reads an 8-bit RGB or RGBA PNG with zlib and tells how bright a rectangle of it gets: an
interface window's background is dark, its texts and controls are bright.

  png_strip.py PATH X0 Y0 X1 Y1
      prints "BRIGHTEST X Y UNEVEN" for the rectangle [X0, X1) x [Y0, Y1): the largest colour
      channel of its pixels and where it is first found (0 -1 -1 for an empty rectangle), and
      how many of its rows are not of one colour (an opaque window's background is, and so is
      a line drawn across it; whatever shows through a see-through one seldom is)
"""
import sys

import pngread


def main(args):
    w, h, channels, rows = pngread.read(args[0])
    x0, y0, x1, y1 = (int(float(a)) for a in args[1:5])
    best, at, uneven = 0, (-1, -1), 0
    for y in range(max(0, y0), min(h, y1)):
        row = rows[y]
        colours = set()
        for x in range(max(0, x0), min(w, x1)):
            colour = tuple(row[x * channels:x * channels + 3])
            colours.add(colour)
            if max(colour) > best or at == (-1, -1):
                best, at = max(colour), (x, y)
        uneven += len(colours) > 1
    print(best, *at, uneven)


if __name__ == "__main__":
    main(sys.argv[1:])
