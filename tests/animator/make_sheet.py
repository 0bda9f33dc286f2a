#!/usr/bin/env python3
"""make_sheet.py PATH W H CW CH GAP: writes a W x H RGBA sprite sheet of CW x CH cells, each cell
opaque except for its last GAP columns and rows (GAP 0: the sprites touch)."""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


path, w, h, cw, ch, gap = sys.argv[1], *map(int, sys.argv[2:7])
raw = bytearray()
for y in range(h):
    raw.append(0)
    for x in range(w):
        on = x % cw < cw - gap and y % ch < ch - gap
        raw += bytes((200, 100, 50, 255)) if on else bytes(4)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))
with open(path, "wb") as f:
    f.write(png)
