#!/usr/bin/env python3
"""wav_probe.py info FILE | pitch FILE SKIP | rms FILE: reads a WAV file with the wave module.

info prints "channels sampwidth framerate nframes".
rms prints the root mean square of all samples of both channels.
pitch prints the frequency in Hz of the left channel after SKIP frames, measured from its
rising zero crossings (linearly interpolated) at the sound clock's true rate."""
import struct
import sys
import wave

TRUE_RATE = 1789772.625 / 32

mode, path = sys.argv[1], sys.argv[2]
with wave.open(path, "rb") as w:
    if mode == "info":
        print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
        sys.exit(0)
    frames = w.readframes(w.getnframes())
    count = len(frames) // 4
    if mode == "rms":
        both = struct.unpack("<%dh" % (2 * count), frames)
        print("%.1f" % ((sum(v * v for v in both) / max(len(both), 1)) ** 0.5))
        sys.exit(0)
    skip = int(sys.argv[3])
    left = struct.unpack("<%dh" % (2 * count), frames)[0::2][skip:]

crossings = []
for j in range(1, len(left)):
    a, b = left[j - 1], left[j]
    if a < 0 <= b:
        crossings.append(j - 1 + (-a) / (b - a))
if len(crossings) < 2:
    print(0.0)
else:
    print("%.4f" % (TRUE_RATE * (len(crossings) - 1) / (crossings[-1] - crossings[0])))
