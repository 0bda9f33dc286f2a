"""Folders the editor's scripts run in: each builder fills the empty folder it is given.

basic:  three 8 x 8 PNG files red.png, green.png, blue.png (flat opaque colours) and
        project.kyxanim with their images 1, 2, 3 and two animations: "walk" (one direction,
        track "body" with cels of images 1, 2, 3 for 6, 4 and 8 ticks) and "idle" (two
        directions, tracks "body" and "fx", one cel of image 1 in direction 0, track 0).
pngs:   the three PNG files of basic and no project."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_tool import chunk  # noqa: E402

COLOURS = {"red": (220, 40, 40, 255), "green": (40, 200, 60, 255), "blue": (40, 60, 220, 255)}


def png(path, w, h, pixel):
    """Writes a w x h RGBA PNG whose pixel (x, y) is pixel(x, y), a 4-tuple."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            raw += bytes(pixel(x, y))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def pngs(folder):
    for name, colour in COLOURS.items():
        png(os.path.join(folder, name + ".png"), 8, 8, lambda x, y, c=colour: c)


PROJECT = """kyxANIM 1

image id=1 name="red" png="red.png" pivot=4,8
image id=2 name="green" png="green.png" pivot=4,8
image id=3 name="blue" png="blue.png" pivot=4,8

anim name="walk" category="" loop=loop speed=1 directions=1
track name="body"
dir index=0
cels track=0
cel image=1 ticks=6 x=0 y=0
cel image=2 ticks=4 x=0 y=0
cel image=3 ticks=8 x=0 y=0
end

anim name="idle" category="" loop=loop speed=1 directions=2
track name="body"
track name="fx"
dir index=0
cels track=0
cel image=1 ticks=6 x=0 y=0
dir index=1
end
"""


def basic(folder):
    pngs(folder)
    with open(os.path.join(folder, "project.kyxanim"), "w", encoding="utf-8") as f:
        f.write(PROJECT)
