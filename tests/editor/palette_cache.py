#!/usr/bin/env python3
"""Writes a palette cache file with struct, as an outside writer of the format.

  palette_cache.py PATH LEVEL...
      one record per level; palette word i of level L is ((i * 37 + L * 91) * 0x1357) & 0xFFFF
      with the intensity nibble set, so every colour differs and none is black
"""
import struct
import sys


def main(path, levels):
    out = b"kyxPAL02" + struct.pack("<i", len(levels))
    for level in levels:
        words = [(((i * 37 + level * 91) * 0x1357) & 0xFFF0) | 0xF for i in range(256)]
        out += struct.pack("<i256H", level, *words)
    open(path, "wb").write(out)


if __name__ == "__main__":
    main(sys.argv[1], [int(a) for a in sys.argv[2:]])
