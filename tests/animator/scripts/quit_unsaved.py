"""quit_unsaved.txt leaves the project file as the fixture wrote it."""
import os

import fixtures


def check(folder, output):
    with open(os.path.join(folder, "project.kyxanim"), encoding="utf-8") as f:
        assert f.read() == fixtures.PROJECT
