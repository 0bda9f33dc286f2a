#!/usr/bin/env python3
"""Writes a palette cache file with struct, as an outside writer of the format.

  palette_cache.py PATH [--set CRC,CRC,CRC,CRC,CRC,CRC] LEVEL...
      one record per level; palette word i of level L is ((i * 37 + L * 91) * 0x1357) & 0xFFFF
      with the intensity nibble set, so every colour differs and none is black; with --set, the
      ROM set the colours belong to follows the records: the six CRC-32s (hexadecimal) of its
      main program, sound program, playfield, motion-object, character and EEPROM images
"""
import struct
import sys


def main(path, crcs, levels):
    out = b"kyxPAL02" + struct.pack("<i", len(levels))
    for level in levels:
        words = [(((i * 37 + level * 91) * 0x1357) & 0xFFF0) | 0xF for i in range(256)]
        out += struct.pack("<i256H", level, *words)
    if crcs is not None:
        out += struct.pack("<6I", *crcs)
    open(path, "wb").write(out)


if __name__ == "__main__":
    args = sys.argv[2:]
    crcs = None
    if args[:1] == ["--set"]:
        crcs = [int(c, 16) for c in args[1].split(",")]
        args = args[2:]
    main(sys.argv[1], crcs, [int(a) for a in args])
