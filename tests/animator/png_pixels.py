#!/usr/bin/env python3
"""png_pixels.py PATH: decodes an 8-bit RGBA PNG with zlib and struct alone and prints
"W H" and then the pixel bytes (R, G, B, A per pixel, rows top first) in hex on one line."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402


def main(path):
    w, h, _, rows = pngread.read(path, (6,))
    print(w, h)
    print(b"".join(rows).hex())


if __name__ == "__main__":
    main(sys.argv[1])
