#!/usr/bin/env python3
"""png_tool.py, an outside writer of RGBA PNG files for the editor's tests.

  png_tool.py write PATH SEED W H MTIME_NS [half | cut]
      Writes a W x H RGBA picture whose pixel (x, y) is R = (x * 37 + SEED) & 255,
      G = (y * 53 + SEED * 3) & 255, B = SEED & 255, A = 255, in place over PATH; with "half"
      only the first half of the file's bytes (a file still being written); with "cut" every
      chunk complete but the image data cut to the first half of its compressed bytes (as a
      program that crashed while saving leaves it). Then sets the file's access and
      modification times to MTIME_NS nanoseconds."""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write(path, seed, w, h, mtime, damage):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(((x * 37 + seed) & 255, (y * 53 + seed * 3) & 255, seed & 255, 255))
    data = zlib.compress(bytes(raw))
    if damage == "cut":
        data = data[: len(data) // 2]
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", data) + chunk(b"IEND", b""))
    if damage == "half":
        png = png[: len(png) // 2]
    with open(path, "wb") as f:
        f.write(png)
    os.utime(path, ns=(mtime, mtime))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
              sys.argv[7] if len(sys.argv) > 7 else "")
