#!/usr/bin/env python3
"""Speech-chip frames for tests.

  tms_lpc.py pack <frame>...   prints the frames bit-packed as speak-external bytes, in hex
  tms_lpc.py pitch <file>      prints the pitch period, in samples, of raw 16-bit mono samples

A frame is written as comma-separated indices: "E" (silent 0 or stop 15), "E,1,P" (repeat),
"E,0,P,K1,K2,K3,K4" (unvoiced, P = 0) or "E,0,P,K1,...,K10" (voiced). Fields are packed most
significant bit first into a bit stream that fills each byte from its bit 0 upwards; the last
byte is padded with zeros.
"""
import struct
import sys

K_BITS = [5, 5, 4, 4, 4, 4, 4, 3, 3, 3]


def fields(frame):
    v = [int(x) for x in frame.split(',')]
    out = [(v[0], 4)]
    if v[0] in (0, 15):
        return out
    out += [(v[1], 1), (v[2], 6)]
    if v[1]:
        return out
    ks = v[3:]
    assert len(ks) == (10 if v[2] else 4), frame
    return out + list(zip(ks, K_BITS))


def pack(frames):
    bits = []
    for f in frames:
        for value, width in fields(f):
            assert 0 <= value < (1 << width), f
            bits += [(value >> (width - 1 - i)) & 1 for i in range(width)]
    data = bytearray((len(bits) + 7) // 8)
    for i, b in enumerate(bits):
        data[i >> 3] |= b << (i & 7)
    print(data.hex())


def pitch(path):
    raw = open(path, 'rb').read()
    x = struct.unpack('<%dh' % (len(raw) // 2), raw)
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    # The period is the shortest lag whose autocorrelation is close to the highest: every
    # multiple of the period correlates as well.
    r = {}
    for lag in range(20, 200):
        r[lag] = sum(x[i] * x[i + lag] for i in range(len(x) - lag)) / (len(x) - lag)
    top = max(r.values())
    best_lag = min(lag for lag, v in r.items() if v >= 0.95 * top)
    print(best_lag)


if sys.argv[1] == 'pack':
    pack(sys.argv[2:])
else:
    pitch(sys.argv[2])
