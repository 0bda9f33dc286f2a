"""The two shots of reload.txt: the canvas pixel of the first cel before and after the copy."""
import os

import pngread


def canvas(folder, name):
    w, h, ch, rows = pngread.read(os.path.join(folder, name))
    return tuple(rows[282][628 * ch:628 * ch + 3])


def check(folder, output):
    assert canvas(folder, "before.png") == (220, 40, 40), canvas(folder, "before.png")
    assert canvas(folder, "after.png") == (40, 60, 220), canvas(folder, "after.png")
    assert not [f for f in os.listdir(folder) if f not in
                ("red.png", "green.png", "blue.png", "project.kyxanim", "before.png", "after.png")], os.listdir(folder)
