"""windows_drop.txt: eleven 4 x 4 PNG files, shot1.png to shot11.png; the popup's shot."""
import os

import fixtures
import pngread


def setup(folder):
    for i in range(1, 12):
        fixtures.png(os.path.join(folder, "shot%d.png" % i), 4, 4, lambda x, y: (30, 20 * (i % 12), 200, 255))


def check(folder, output):
    w, h, ch, rows = pngread.read(os.path.join(folder, "popup.png"))
    px = lambda x, y: rows[y][x * ch:x * ch + 3]
    # The popup lists eight names, one bullet each, and greys the rest into "and 3 more".
    bullet = [any(min(px(x, y)) > 200 for x in range(448, 457)) for y in range(349, 500)]
    bullets = sum(1 for i in range(1, len(bullet)) if bullet[i] and not bullet[i - 1])
    assert bullets == 8, bullets
