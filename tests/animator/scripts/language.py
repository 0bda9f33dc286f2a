"""The shot of language.txt: the whole window, with the walk animation's red first cel on the
canvas and the panels' dark background around it."""
import os

import pngread


def check(folder, output):
    w, h, ch, rows = pngread.read(os.path.join(folder, "window.png"))
    assert (w, h) == (1280, 800), (w, h)
    assert ch in (3, 4)
    px = lambda x, y: tuple(rows[y][x * ch:x * ch + 3])
    assert px(628, 282) == (220, 40, 40), px(628, 282)
    assert px(150, 400) != (220, 40, 40)
    assert "     done" in output.split("\n")
