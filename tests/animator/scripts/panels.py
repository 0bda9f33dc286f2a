"""Project folders for the inspector_* and windows_* scripts, written from short descriptions.

project(folder, images, anims) writes project.kyxanim: images as (name, png file, pivot x,
pivot y), numbered from 1; anims as dicts with name, next (optional), directions, tracks (names)
and cels: {direction: {track: [(image, ticks, x, y[, extra lines such as points]), ...]}}."""
import os

import fixtures


def anim(name, cels, directions=1, tracks=("body",), nxt=""):
    return {"name": name, "cels": cels, "directions": directions, "tracks": tracks, "next": nxt}


def project(folder, images, anims):
    out = ["kyxANIM 1", ""]
    for i, (name, png, px, py) in enumerate(images, 1):
        out.append('image id=%d name="%s" png="%s" pivot=%d,%d' % (i, name, png, px, py))
    for a in anims:
        head = 'anim name="%s" category="" loop=loop speed=1 directions=%d' % (a["name"], a["directions"])
        if a["next"]:
            head += ' next="%s"' % a["next"]
        out += ["", head] + ['track name="%s"' % t for t in a["tracks"]]
        for d in range(a["directions"]):
            out.append("dir index=%d" % d)
            for t, cels in sorted(a["cels"].get(d, {}).items()):
                out.append("cels track=%d" % t)
                for c in cels:
                    out.append("cel image=%d ticks=%d x=%d y=%d" % c[:4])
                    out += list(c[4:5] and c[4])
        out.append("end")
    with open(os.path.join(folder, "project.kyxanim"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


COLOURED = [("red", "red.png", 4, 8), ("green", "green.png", 4, 8), ("blue", "blue.png", 4, 8)]


def coloured(folder, anims):
    """The three 8 x 8 PNG files of the basic fixture as images 1-3, and `anims`."""
    fixtures.pngs(folder)
    project(folder, COLOURED, anims)


def saved(folder):
    return open(os.path.join(folder, "project.kyxanim"), encoding="utf-8").read()
