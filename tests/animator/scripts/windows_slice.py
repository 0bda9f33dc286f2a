"""windows_slice.txt: strip.png, 256 x 32, eight 28 x 32 sprites 32 pixels apart with
transparent columns between them; the shot of the slicer's marks."""
import os

import fixtures
import pngread


def setup(folder):
    fixtures.png(os.path.join(folder, "strip.png"), 256, 32,
                 lambda x, y: (200, 120, 40, 255) if x % 32 < 28 else (0, 0, 0, 0))


def check(folder, output):
    w, h, ch, rows = pngread.read(os.path.join(folder, "slicer.png"))
    px = lambda x, y: tuple(rows[y][x * ch:x * ch + 3])
    # The preview (right of the settings) at its fitted zoom: eight sprites in a row, each
    # numbered in the marks' yellow.
    sprite = [px(x, 150) == (200, 120, 40) for x in range(480, w)]
    runs = sum(1 for i in range(1, len(sprite)) if sprite[i] and not sprite[i - 1])
    assert runs == 8, runs
    numbers = sum(1 for y in range(110, 135) for x in range(480, w) if px(x, y) == (255, 255, 140))
    assert numbers > 8, numbers
