"""windows_shots.txt: a 32 x 48 skater pivoted at its bottom centre under a 4 x 2 helmet that
sits 1 px further right the second time the skater repeats; the shots of the windows."""
import os

import fixtures
import panels
import pngread


def setup(folder):
    fixtures.png(os.path.join(folder, "guy.png"), 32, 48, lambda x, y: (60, 160, 60, 255))
    fixtures.png(os.path.join(folder, "hat.png"), 4, 2, lambda x, y: (40, 60, 220, 255))
    marks = ['point name="head" x=0 y=-44', 'box name="hit" x=-16 y=-48 w=32 h=48']
    body = [(1, 12, 0, 0, marks), (1, 12, 0, 2), (1, 12, 0, 0)]
    helmet = [(2, 12, -2, -50), (2, 12, -2, -48), (2, 12, -1, -50)]
    panels.project(folder, [("guy", "guy.png", 16, 48), ("hat", "hat.png", 0, 0)],
                   [panels.anim("jump", {0: {0: body, 1: helmet}}, tracks=("body", "helmet"))])


def pixels(folder, name):
    w, h, ch, rows = pngread.read(os.path.join(folder, name))
    assert (w, h) == (1280, 800), (w, h)
    return lambda x, y: tuple(rows[y][x * ch:x * ch + 3])


def count(px, colour, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if px(x, y) == colour)


def check(folder, output):
    paint = pixels(folder, "inspector_paint.png")
    # The alignment section's count line in its orange (1.0, 0.65, 0.25), below the paint section.
    assert count(paint, (255, 166, 64), 940, 380, 1280, 480) > 100
    image = pixels(folder, "inspector_image.png")
    # The image preview's pivot cross.
    assert count(image, (255, 60, 60), 940, 460, 1280, 800) > 10
    sheet = pngread.read(os.path.join(folder, "export", "jump.png"))
    assert sheet[0] >= 3 * 32 and sheet[1] >= 48, sheet[:2]
    index = open(os.path.join(folder, "export", "sheets.txt"), encoding="utf-8").read()
    assert "jump.png" in index, index
    # Each help tab shows its own page inside the window.
    tabs = [pixels(folder, "help_%s.png" % t) for t in ("keys", "start", "guide")]
    page = [[tab(x, y) for y in range(150, 700, 7) for x in range(270, 1000, 7)] for tab in tabs]
    assert page[0] != page[1] and page[1] != page[2] and page[0] != page[2]
