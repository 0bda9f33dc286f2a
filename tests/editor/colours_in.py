#!/usr/bin/env python3
"""Counts the pixels of given colours in an 8-bit RGB PNG.

  colours_in.py PATH RRGGBB...
      prints one line per colour: "RRGGBB COUNT"
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402


def main(args):
    w, _, ch, rows = pngread.read(args[0])
    counts = {bytes.fromhex(c): 0 for c in args[1:]}
    for r in rows:
        for x in range(0, w * ch, ch):
            px = bytes(r[x:x + 3])
            if px in counts:
                counts[px] += 1
    for c in args[1:]:
        print(c, counts[bytes.fromhex(c)])


if __name__ == "__main__":
    main(sys.argv[1:])
