"""timeline_tracks.txt: the track names after the moves and at the end."""
import os

from timeline_fixture import setup  # noqa: F401


def tracks(folder, name):
    text = open(os.path.join(folder, name), encoding="utf-8").read()
    return [line[len('track name="'):-1] for line in text.split("\n") if line.startswith("track ")]


def check(folder, output):
    assert tracks(folder, "middle.kyxanim") == ["track 3", "body", "track 3 copy", "fx"], tracks(folder, "middle.kyxanim")
    assert tracks(folder, "project.kyxanim") == ["legs", "track 3 copy", "fx"], tracks(folder, "project.kyxanim")
