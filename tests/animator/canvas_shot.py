#!/usr/bin/env python3
"""Checks a window picture of the canvas, read with zlib and struct.

  canvas_shot.py PATH ZOOM [X,Y,RRGGBB ...]
      finds the origin cross (the longest white runs across and down inside the box of the
      canvas's grey 51), prints "origin X Y",
      then checks the middle of each animation pixel (X, Y) against the colour, 3 apart at most
  canvas_shot.py PATH ZOOM --grid
      prints "grid N": the pixels differing from the background along the row 30 below the
      origin, from 30 to 90 right of it
Exits 1 with a line per mismatch.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402

GREY = bytes((51, 51, 51))


def longest(flags):
    best, run = 0, 0
    for f in flags:
        run = run + 1 if f else 0
        best = max(best, run)
    return best


def main(args):
    w, h, ch, rows = pngread.read(args[0])
    zoom = int(args[1])

    def px(x, y):
        return tuple(rows[y][x * ch:x * ch + 3])

    # The canvas: the box of the background grey, sampled every fourth pixel.
    grey = [(x, y) for y in range(0, h, 4) for x in range(0, w, 4) if rows[y][x * ch:x * ch + 3] == GREY]
    if not grey:
        print("no canvas background")
        return 1
    x0, x1 = min(p[0] for p in grey), max(p[0] for p in grey)
    y0, y1 = min(p[1] for p in grey), max(p[1] for p in grey)
    white = [[r[i] > 200 and r[i + 1] > 200 and r[i + 2] > 200 for i in range(x0 * ch, (x1 + 1) * ch, ch)]
             for r in rows[y0:y1 + 1]]
    oy = max(range(len(white)), key=lambda y: longest(white[y]))
    ox = max(range(x1 - x0 + 1), key=lambda x: longest(r[x] for r in white))
    if longest(white[oy]) < 11 or longest(r[ox] for r in white) < 11:
        print("no origin cross")
        return 1
    ox, oy = ox + x0, oy + y0
    print("origin", ox, oy)
    if args[2:] == ["--grid"]:
        bg = px(ox + 30, oy + 31)
        print("grid", sum(1 for x in range(ox + 30, ox + 90) if px(x, oy + 30) != bg or px(x, oy + 31) != bg))
        return 0
    bad = 0
    for spec in args[2:]:
        x, y, colour = spec.split(",")
        want = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
        sx, sy = ox + int(x) * zoom + zoom // 2, oy + int(y) * zoom + zoom // 2
        got = px(sx, sy)
        if any(abs(a - b) > 3 for a, b in zip(got, want)):
            print("pixel %s,%s at %d,%d: got %02x%02x%02x" % (x, y, sx, sy, *got))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
