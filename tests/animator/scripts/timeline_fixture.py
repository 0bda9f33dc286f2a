"""The folder of the timeline_*.txt scripts: six 8 x 8 PNG files of flat colours (NAMES) and
project.kyxanim with their images 1-6 and the animation "cels": track "body" with six cels of
images 1-6 lasting 4, 6, 8, 10, 12 and 14 ticks (cel i lasts 4 + 2 i, starting at 0, 4, 10, 18,
28 and 40, so "expect ticks" tells them apart), and track "fx" with two 6-tick cels of image 1.

At 1280 x 800 with 8 pixels per tick and no scrolling, tick t lies at window x 464 + 8 t (the
cel area starts at 457), the ruler's middle at y 595, track r's row from y 613 + 50 r to 50 lower
and the track names from x 307 to 407. In the Images tab image k's thumbnail (k = 1..5) has its
middle at (32 + 52 (k - 1), 142), image 6's at (32, 196)."""
import os

import fixtures

NAMES = ["red", "green", "blue", "yellow", "cyan", "magenta"]
COLOURS = [(220, 40, 40), (40, 200, 60), (40, 60, 220), (230, 220, 40), (40, 220, 220), (220, 40, 220)]


def project():
    out = "kyxANIM 1\n\n"
    for i, name in enumerate(NAMES):
        out += 'image id=%d name="%s" png="%s.png" pivot=4,8\n' % (i + 1, name, name)
    out += '\nanim name="cels" category="" loop=loop speed=1 directions=1\ntrack name="body"\ntrack name="fx"\n'
    out += "dir index=0\ncels track=0\n"
    for i in range(6):
        out += "cel image=%d ticks=%d x=0 y=0\n" % (i + 1, 4 + 2 * i)
    out += "cels track=1\ncel image=1 ticks=6 x=0 y=0\ncel image=1 ticks=6 x=0 y=0\nend\n"
    return out


def setup(folder):
    for name, colour in zip(NAMES, COLOURS):
        fixtures.png(os.path.join(folder, name + ".png"), 8, 8, lambda x, y, c=colour: c + (255,))
    with open(os.path.join(folder, "project.kyxanim"), "w", encoding="utf-8") as f:
        f.write(project())
