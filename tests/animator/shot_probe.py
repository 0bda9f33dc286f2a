#!/usr/bin/env python3
"""Reads an 8-bit RGB or RGBA PNG with zlib and struct.

  shot_probe.py PATH ROW
      prints "WIDTH HEIGHT ALPHA_MIN", then the x of every pixel of ROW whose colour differs from
      the pixel before it (the edges of panels and lines along that row)
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w, h, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, channels, rows


def main(args):
    w, h, ch, rows = read(args[0])
    alpha = min(r[x] for r in rows[::7] for x in range(3, w * ch, ch * 5)) if ch == 4 else 255
    print(w, h, alpha)
    y = int(args[1])
    row = rows[y]
    px = [row[x * ch:x * ch + 3] for x in range(w)]
    print(" ".join(str(x) for x in range(1, w) if px[x] != px[x - 1]))


if __name__ == "__main__":
    main(sys.argv[1:])
