#!/usr/bin/env python3
"""Decodes items of a graphics source image bit by bit from the arcade layout formulas.

Usage: gfx_decode.py tiles|objects|chars <image file> <item>...
Prints one line per item: its pixels row by row as hex digits. Bits past the end of the
image read as 0.
"""
import sys

X8 = [0, 1, 2, 3, 8, 9, 10, 11]
X16 = [0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27]


def main():
    kind, path, items = sys.argv[1], sys.argv[2], [int(a) for a in sys.argv[3:]]
    data = open(path, 'rb').read()
    nbits = len(data) * 8
    half = len(data) // 2 * 8

    def bit(b):
        if b >= nbits:
            return 0
        return (data[b >> 3] >> (7 - (b & 7))) & 1

    for item in items:
        out = []
        if kind == 'tiles':
            for r in range(8):
                for c in range(8):
                    s = item * 128 + r * 16 + X8[c]
                    out.append(bit(s) << 3 | bit(s + 4) << 2 | bit(half + s) << 1 | bit(half + s + 4))
        elif kind == 'objects':
            for r in range(16):
                for c in range(16):
                    s = item * 512 + r * 32 + X16[c]
                    out.append(bit(s) << 3 | bit(s + 4) << 2 | bit(half + s) << 1 | bit(half + s + 4))
        else:
            for r in range(8):
                for c in range(8):
                    s = item * 128 + r * 16 + X8[c]
                    out.append(bit(s) << 1 | bit(s + 4))
        print(''.join('%x' % p for p in out))


main()
