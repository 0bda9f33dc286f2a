#!/usr/bin/env python3
"""Reads an 8-bit RGB PNG with zlib and reports what a picture check needs.

  png_probe.py PATH [X Y]...
      prints "WIDTH HEIGHT COLOURS" (distinct colours), then "R G B" for each pixel asked for
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 2, (depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = w * 3
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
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
