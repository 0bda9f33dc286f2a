"""inspector_points.txt: one cel of a 32 x 48 image whose pivot is its bottom centre; the saved
points and boxes."""
import os
import re

import fixtures
import panels


def setup(folder):
    fixtures.png(os.path.join(folder, "guy.png"), 32, 48, lambda x, y: (60, 160, 60, 255))
    panels.project(folder, [("guy", "guy.png", 16, 48)], [panels.anim("stand", {0: {0: [(1, 6, 0, 0)]}})])


def check(folder, output):
    text = panels.saved(folder)
    points = re.findall(r'^point name="([^"]*)"', text, re.M)
    boxes = re.findall(r'^box name="([^"]*)" x=(-?\d+) y=(-?\d+) w=(\d+) h=(\d+)', text, re.M)
    assert points == ["point 1", "point 2"], points
    assert boxes == [("hit", "-16", "-48", "32", "48"), ("box 2", "-16", "-48", "32", "48")], boxes
