"""Independent models for the game shell's tests.

rotary: reads lines "aim rotation" (aim "nan" for none), one per machine frame with the
rotation added before that frame, and prints "steps center index position" after each frame,
stepping the joystick one step at a time.

physics: reads "base percent lo hi" lines and prints the value written: the product in single
precision, divided by 100 in double precision, rounded half away from zero, clamped.

meter: reads "sum count" lines and prints 10 log10(sum / count) with six decimals, -99 when
either is not above 0."""
import math
import struct
import sys


def rotary(lines):
    pending = 0.0
    position = 0
    index = 0
    steps = 0
    center = 0
    out = []
    for line in lines:
        aim_text, rotation_text = line.split()
        pending += float(rotation_text)
        aim = float(aim_text)
        if math.isnan(aim):
            amount = pending
        else:
            target = math.fmod(aim / 360 * 144 + 144, 144)
            current = math.fmod(144000 + position, 144)
            d = target - current
            while d > 72:
                d -= 144
            while d < -72:
                d += 144
            amount = max(-6.0, min(6.0, d)) + pending
        whole = int(amount)  # toward zero
        pending = amount - whole
        for _ in range(abs(whole)):
            if whole > 0:
                position += 1
                if index == 143:
                    index = 0
                else:
                    if index in (1, 2, 140, 141):
                        center += 1
                    index += 1
            else:
                position -= 1
                if index == 0:
                    index = 143
                else:
                    if index in (3, 4, 142, 143):
                        center -= 1
                    index -= 1
        steps += whole
        out.append("%d %d %d %d" % (steps & 0xFF, center & 0xFF, index, position))
    return out


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def physics(lines):
    out = []
    for line in lines:
        base, percent, lo, hi = line.split()
        v = f32(f32(float(base)) * f32(float(percent))) / 100.0
        r = math.floor(abs(v) + 0.5) * (1 if v >= 0 else -1)
        out.append(str(int(max(int(lo), min(int(hi), r)))))
    return out


def meter(lines):
    out = []
    for line in lines:
        s, n = (float(x) for x in line.split())
        out.append("%.6f" % (10 * math.log10(s / n) if s > 0 and n > 0 else -99.0))
    return out


if __name__ == "__main__":
    kind = sys.argv[1]
    lines = [l for l in open(sys.argv[2]).read().splitlines() if l.strip()]
    print("\n".join({"rotary": rotary, "physics": physics, "meter": meter}[kind](lines)))
