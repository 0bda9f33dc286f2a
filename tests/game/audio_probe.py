#!/usr/bin/env python3
"""Reads the game's sound: raw 16-bit little-endian stereo frames at the sound clock / 32.

  audio_probe.py seconds FILE           the RMS of each second of the mono mix, one a line
  audio_probe.py notes FILE START KC... the first notes that sound from frame START on, one a
                                        line: "measured_hz expected_hz cents" for each YM2151
                                        key code KC (hex) given, in order

A note is a stretch of sound between quiet gaps (the key released before the next note); its
frequency is measured from the rising zero crossings (linearly interpolated) of its middle part.
Key code KC (octave in bits 4-6, note code in bits 0-3: C# D D# - E F F# - G G# A - A# B C) is
the pitch the YM2151 plays at its clock of 3,579,545.25 Hz: 0x4A is A-4, 440 Hz at 3,579,545 Hz.
"""
import math
import struct
import sys

RATE = 1789772.625 / 32
YM_CLOCK = 1789772.625 * 2
WINDOW = 112  # frames, 2 ms
# Semitones above C of the key code's octave, by note code.
STEPS = {0: 1, 1: 2, 2: 3, 4: 4, 5: 5, 6: 6, 8: 7, 9: 8, 10: 9, 12: 10, 13: 11, 14: 12}


def mono(path):
    raw = open(path, 'rb').read()
    x = struct.unpack('<%dh' % (len(raw) // 2), raw)
    return [(x[i] + x[i + 1]) / 2 for i in range(0, len(x) - 1, 2)]


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def expected_hz(kc):
    semis = 12 * ((kc >> 4) - 4) + STEPS[kc & 15] - 9
    return 440.0 * 2 ** (semis / 12) * YM_CLOCK / 3579545.0


def frequency(x):
    crossings = [j - 1 + (-x[j - 1]) / (x[j] - x[j - 1]) for j in range(1, len(x)) if x[j - 1] < 0 <= x[j]]
    if len(crossings) < 2:
        return 0.0
    return RATE * (len(crossings) - 1) / (crossings[-1] - crossings[0])


def notes(x, start, count):
    windows = [rms(x[i:i + WINDOW]) for i in range(start, len(x) - WINDOW, WINDOW)]
    loud = max(windows) if windows else 0
    found, begin = [], None
    for k, level in enumerate(windows + [0]):
        on = level > 0.05 * loud
        if on and begin is None:
            begin = k
        elif not on and begin is not None:
            if k - begin >= 10:  # 20 ms at least
                found.append((start + begin * WINDOW, start + k * WINDOW))
            begin = None
        if len(found) == count:
            break
    return found


if sys.argv[1] == 'seconds':
    x = mono(sys.argv[2])
    step = int(RATE)
    for i in range(0, len(x) - step + 1, step):
        print('%.1f' % rms(x[i:i + step]))
else:
    x = mono(sys.argv[2])
    codes = [int(c, 16) for c in sys.argv[4:]]
    for (a, b), kc in zip(notes(x, int(sys.argv[3]), len(codes)), codes):
        cut = (b - a) // 10
        got, want = frequency(x[a + cut:b - cut]), expected_hz(kc)
        print('%.3f %.3f %.2f' % (got, want, 1200 * math.log2(got / want) if got > 0 else 9999))
