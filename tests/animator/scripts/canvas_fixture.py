"""The folder of the canvas_*.txt scripts: block.png, a 24 x 48 opaque picture of one colour
(BLOCK), and project.kyxanim with its image (pivot 0, 0) and the animation "tools": track "body"
with one 6-tick cel at (0, -40) (so the picture spans x 0..23, y -40..7) holding the points
"point 2" (20, -2) and "point 3" (22, -2).

With --zoom 8 the origin lies at the canvas centre, window pixel (620, 306) at 1280 x 800, so
animation pixel (x, y) has its middle at (624 + 8 x, 310 + 8 y)."""
import os

import fixtures
import pngread

BLOCK = (60, 90, 160, 255)

PROJECT = """kyxANIM 1

image id=1 name="block" png="block.png" pivot=0,0

anim name="tools" category="" loop=loop speed=1 directions=1
track name="body"
dir index=0
cels track=0
cel image=1 ticks=6 x=0 y=-40
point name="point 2" x=20 y=-2
point name="point 3" x=22 y=-2
end
"""


def setup(folder):
    fixtures.png(os.path.join(folder, "block.png"), 24, 48, lambda x, y: BLOCK)
    with open(os.path.join(folder, "project.kyxanim"), "w", encoding="utf-8") as f:
        f.write(PROJECT)


def pixel(folder, x, y):
    """The R, G, B, A of pixel (x, y) of block.png as it is now."""
    w, h, ch, rows = pngread.read(os.path.join(folder, "block.png"), (6,))
    return tuple(rows[y][x * ch:x * ch + ch])


def saved_lines(folder, keyword):
    """The lines of the saved project.kyxanim that begin with `keyword`."""
    text = open(os.path.join(folder, "project.kyxanim"), encoding="utf-8").read()
    return [line for line in text.split("\n") if line.startswith(keyword + " ")]
