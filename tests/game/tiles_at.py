"""Checks a screenshot of the game's playfield against the tiles a playfield should hold.

usage: tiles_at.py SCREENSHOT PLAYFIELD TEXT XSCROLL YSCROLL [LEFT,TOP,RIGHT,BOTTOM...]

PLAYFIELD is a 1024 x 512 PNG, the whole wrapping playfield; screen pixel (x, y) shows its
pixel (XSCROLL + x, YSCROLL + y), both wrapped. TEXT is the text layer (48 rows of 64 hex cell
words): the 8 x 8 cells whose character is not 0 are left out, and so are the boxes given
(sprites, right and bottom edges excluded). Every other pixel is judged: it must show the
playfield's colour, and the playfield must not be white there (a place its maker could not
fill, which nothing would judge). Prints "ok COMPARED" when every such pixel shows its colour,
else "bad COMPARED DIFFERING UNJUDGED" and the first faults (also when no pixel is left to
judge), and exits with 0 or 1."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import pngread  # noqa: E402

UNJUDGED = (255, 255, 255)


def main():
    shot, field, text = sys.argv[1], sys.argv[2], sys.argv[3]
    sx, sy = int(sys.argv[4]), int(sys.argv[5])
    boxes = [tuple(int(v) for v in b.split(",")) for b in sys.argv[6:]]
    w, h, ch, rows = pngread.read(shot)
    fw, fh, fch, frows = pngread.read(field)
    if (fw, fh) != (1024, 512):
        print("bad: the playfield is %d x %d" % (fw, fh))
        return 1
    cells = [[int(v, 16) & 0x3FF for v in line.split()] for line in open(text) if line.strip()]
    compared, differing, unjudged, shown = 0, 0, 0, []
    for y in range(h):
        fy = (sy + y) % fh
        for x in range(w):
            if cells[y // 8][x // 8] or any(l <= x < r and t <= y < b for l, t, r, b in boxes):
                continue
            fx = (sx + x) % fw
            s = tuple(rows[y][x * ch:x * ch + 3])
            f = tuple(frows[fy][fx * fch:fx * fch + 3])
            if f == UNJUDGED:
                unjudged += 1
                if unjudged == 1:
                    shown.append("(%d, %d): the playfield's (%d, %d) is not filled" % (x, y, fx, fy))
                continue
            compared += 1
            if s != f:
                differing += 1
                if len(shown) < 8:
                    shown.append("(%d, %d) shows %s, the playfield's (%d, %d) %s" % (x, y, s, fx, fy, f))
    if compared == 0:
        shown.append("no pixel judged")
    if differing == 0 and unjudged == 0 and compared > 0:
        print("ok %d" % compared)
        return 0
    print("bad %d %d %d: %s" % (compared, differing, unjudged, "; ".join(shown)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
