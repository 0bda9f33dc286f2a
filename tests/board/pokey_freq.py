#!/usr/bin/env python3
"""Measures the frequency of a square-ish tone in raw 16-bit little-endian stereo samples.

Usage: pokey_freq.py <raw file> <sample rate> <channel 0|1>
Prints the frequency in Hz found from the crossings of the mid level (linearly interpolated
between samples), or 0 when there are fewer than three rising crossings.
"""
import struct
import sys


def main():
    path, rate, channel = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    raw = open(path, 'rb').read()
    values = struct.unpack('<%dh' % (len(raw) // 2), raw)[channel::2]
    lo, hi = min(values), max(values)
    mid = (lo + hi) / 2.0
    rises = []
    for i in range(1, len(values)):
        a, b = values[i - 1], values[i]
        if a < mid <= b:
            rises.append(i - 1 + (mid - a) / float(b - a))
    if len(rises) < 3:
        print(0)
        return
    period = (rises[-1] - rises[0]) / (len(rises) - 1)
    print('%.6f' % (rate / period))


main()
