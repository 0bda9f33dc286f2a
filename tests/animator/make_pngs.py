#!/usr/bin/env python3
"""make_pngs.py OUT_DIR: writes one small PNG per colour type and bit depth into OUT_DIR, and a
few interlaced (Adam7) ones, among them sizes where some of the seven passes are empty, and grey
and RGB ones with a transparent colour key.

For each picture NAME it writes NAME.png and NAME.rgba (the expected 8-bit R, G, B, A bytes of
every pixel, row by row) and prints "NAME WIDTH HEIGHT" on standard output. Every row uses
another filter type (None, Sub, Up, Average, Paeth in turn). Sixteen-bit samples hold the same
byte twice, so any reduction to 8 bits gives that byte. The image data inflates to exactly the
bytes the header's size needs."""
import os
import struct
import sys
import zlib

W, H = 7, 5


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(rows, bpp):
    out = bytearray()
    prev = bytes(len(rows[0]))
    for y, row in enumerate(rows):
        kind = y % 5
        out.append(kind)
        for i, x in enumerate(row):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            pred = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
            out.append((x - pred) & 0xFF)
        prev = row
    return bytes(out)


def pack(samples, depth):
    """One scanline of samples at the given bit depth."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


# Adam7: each pass's first column and row and its steps across and down.
PASSES = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png(depth, ctype, rows, channels, extra=b"", interlace=False):
    """rows: per scanline the samples of every pixel in order, `channels` per pixel."""
    bpp = max(1, channels * depth // 8)
    w, h = len(rows[0]) // channels, len(rows)
    if interlace:
        data = b""
        for x0, y0, dx, dy in PASSES:
            sub = [sum((r[x * channels:(x + 1) * channels] for x in range(x0, w, dx)), [])
                   for r in rows[y0::dy]]
            if sub and sub[0]:
                data += filtered([pack(r, depth) for r in sub], bpp)
    else:
        data = filtered([pack(r, depth) for r in rows], bpp)
    ihdr = struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 1 if interlace else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def value(x, y, k):
    return (x * 37 + y * 59 + k * 101 + x * y * 13) & 0xFF


def grey(depth, interlace=False):
    top = (1 << min(depth, 8)) - 1
    samples = [[value(x, y, 0) * top // 255 for x in range(W)] for y in range(H)]
    scale = 257 if depth == 16 else 255 // top
    rows = [[s * (257 if depth == 16 else 1) for s in r] for r in samples]
    expect = bytearray()
    for r in samples:
        for s in r:
            g = s if depth == 16 else s * scale
            expect += bytes((g, g, g, 255))
    return png(depth, 0, rows, 1, interlace=interlace), expect


def direct(depth, ctype, channels, interlace=False, w=W, h=H):
    """Grey with alpha (4), RGB (2) and RGBA (6)."""
    rows, expect = [], bytearray()
    for y in range(h):
        line = []
        for x in range(w):
            v = [value(x, y, k) for k in range(channels)]
            if channels in (2, 4):  # alpha: include the two ends
                v[-1] = 0 if x == 0 else 255 if x == 1 else v[-1]
            line += [s * 257 for s in v] if depth == 16 else v
            if ctype == 4:
                expect += bytes((v[0], v[0], v[0], v[1]))
            elif ctype == 2:
                expect += bytes((v[0], v[1], v[2], 255))
            else:
                expect += bytes(v)
        rows.append(line)
    return png(depth, ctype, rows, channels, interlace=interlace), expect


def keyed(depth, ctype):
    """Grey (0) or RGB (2) with a tRNS key: the pixels of the key's colour are transparent. The
    key is the colour of the pixel at (0, 0); at 16 bits the pixel beside it differs from the key
    in the low byte alone, so only a comparison of whole samples keeps it opaque."""
    channels = 1 if ctype == 0 else 3
    top = (1 << min(depth, 8)) - 1
    scale = 1 if depth >= 8 else 255 // top
    rows, colours = [], []
    for y in range(H):
        line = []
        for x in range(W):
            v = [value(x % 3 + 1, y % 2, k) * top // 255 for k in range(channels)]
            line.append([s * 257 for s in v] if depth == 16 else v)
        rows.append(line)
    key = rows[0][0]
    if depth == 16:
        rows[0][1] = [s + 1 for s in key]
    expect = bytearray()
    for line in rows:
        for px in line:
            eight = [s >> 8 if depth == 16 else s * scale for s in px]
            rgb = eight * 3 if channels == 1 else eight
            expect += bytes(rgb) + bytes((0 if px == key else 255,))
    trns = chunk(b"tRNS", b"".join(struct.pack(">H", s) for s in key))
    return png(depth, ctype, [sum(line, []) for line in rows], channels, trns), expect


def palette(depth, with_alpha, interlace=False):
    count = 1 << depth
    colours = [(value(i, 1, 0), value(i, 2, 1), value(i, 3, 2)) for i in range(count)]
    alphas = [0, 128, 255, 7][:min(count, 3 if depth == 1 else 4)] if with_alpha else []
    extra = chunk(b"PLTE", b"".join(bytes(c) for c in colours))
    if alphas:
        extra += chunk(b"tRNS", bytes(alphas))
    rows, expect = [], bytearray()
    for y in range(H):
        idx = [(x + y * 3) % count for x in range(W)]
        rows.append(idx)
        for i in idx:
            a = alphas[i] if i < len(alphas) else 255
            expect += bytes(colours[i]) + bytes((a,))
    return png(depth, 3, rows, 1, extra, interlace), expect


PICTURES = {
    "grey1": lambda: grey(1),
    "grey2": lambda: grey(2),
    "grey4": lambda: grey(4),
    "grey8": lambda: grey(8),
    "grey16": lambda: grey(16),
    "greyalpha8": lambda: direct(8, 4, 2),
    "greyalpha16": lambda: direct(16, 4, 2),
    "rgb8": lambda: direct(8, 2, 3),
    "rgb16": lambda: direct(16, 2, 3),
    "rgba8": lambda: direct(8, 6, 4),
    "rgba16": lambda: direct(16, 6, 4),
    "grey2_key": lambda: keyed(2, 0),
    "grey8_key": lambda: keyed(8, 0),
    "grey16_key": lambda: keyed(16, 0),
    "rgb8_key": lambda: keyed(8, 2),
    "rgb16_key": lambda: keyed(16, 2),
    "palette1": lambda: palette(1, True),
    "palette2": lambda: palette(2, False),
    "palette4": lambda: palette(4, True),
    "palette8": lambda: palette(8, True),
    "grey1_adam7": lambda: grey(1, True),
    "rgb16_adam7": lambda: direct(16, 2, 3, True),
    "palette2_adam7": lambda: palette(2, False, True),
    "rgba8_adam7_3x2": lambda: direct(8, 6, 4, True, 3, 2),
    "greyalpha8_adam7_1x1": lambda: direct(8, 4, 2, True, 1, 1),
}


def main():
    out_dir = sys.argv[1]
    for name, make in PICTURES.items():
        data, expect = make()
        w, h = struct.unpack(">II", data[16:24])
        assert len(expect) == w * h * 4, name
        with open(os.path.join(out_dir, name + ".png"), "wb") as f:
            f.write(data)
        with open(os.path.join(out_dir, name + ".rgba"), "wb") as f:
            f.write(expect)
        print(name, w, h)


if __name__ == "__main__":
    main()
