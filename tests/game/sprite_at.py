"""Finds a sprite's picture in a screenshot of the game at a given place.

usage: sprite_at.py SCREENSHOT PICTURE LEFT TOP [SLACK]

PICTURE is a text file: its width and height, then one 0xAABBGGRR word per pixel, row by row
(0 = transparent). The sprite is there when every opaque pixel of the picture that falls on
the screen shows one colour per colour of the picture, different colours staying different
(the game may draw it with other colour words than the picture's). With SLACK the places up to
SLACK pixels off in x and y are tried too, nearest first. Prints "ok N DX DY" (N pixels
compared, the place found DX, DY from the one given) or what differs at the given place, and
exits with 0 or 1."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import pngread  # noqa: E402


def match(w, h, ch, rows, pw, ph, pixels, left, top):
    """None when the picture stands at (left, top), else what differs."""
    seen, back, compared, opaque = {}, {}, 0, 0
    for y in range(ph):
        for x in range(pw):
            p = pixels[y * pw + x]
            if p >> 24 == 0:
                continue
            opaque += 1
            sx, sy = left + x, top + y
            if not (0 <= sx < w and 0 <= sy < h):
                continue
            s = tuple(rows[sy][sx * ch:sx * ch + 3])
            if seen.setdefault(p, s) != s:
                return "picture colour %08X shows as %s at (%d, %d), elsewhere as %s" % (p, s, sx, sy, seen[p])
            if back.setdefault(s, p) != p:
                return "colours %08X and %08X both show as %s at (%d, %d)" % (p, back[s], s, sx, sy)
            compared += 1
    if opaque == 0 or compared * 10 < opaque * 9:
        return "%d of %d opaque pixels on the screen" % (compared, opaque)
    return compared


def main():
    shot, picture, left, top = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    slack = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    w, h, ch, rows = pngread.read(shot)
    words = open(picture).read().split()
    pw, ph = int(words[0]), int(words[1])
    pixels = [int(x, 16) for x in words[2:]]
    if len(pixels) != pw * ph:
        print("bad: the picture holds %d pixels, not %d" % (len(pixels), pw * ph))
        return 1
    offsets = sorted(((dx, dy) for dx in range(-slack, slack + 1) for dy in range(-slack, slack + 1)),
                     key=lambda d: (abs(d[0]) + abs(d[1]), d))
    first = None
    for dx, dy in offsets:
        r = match(w, h, ch, rows, pw, ph, pixels, left + dx, top + dy)
        if isinstance(r, int):
            print("ok %d %d %d" % (r, dx, dy))
            return 0
        first = first or r
    print("bad: " + first)
    return 1


if __name__ == "__main__":
    sys.exit(main())
