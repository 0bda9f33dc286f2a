"""timeline_drop.txt: cel 2 shows image 4, images 5 and 6 follow it."""
from timeline_fixture import setup  # noqa: F401

import os


def check(folder, output):
    text = open(os.path.join(folder, "project.kyxanim"), encoding="utf-8").read()
    body = text.split("cels track=0\n")[1].split("cels track=1\n")[0]
    images = [int(line.split()[1].split("=")[1]) for line in body.split("\n") if line.startswith("cel ")]
    assert images == [1, 2, 4, 5, 6, 4, 5, 6], images
