"""inspector_mirror.txt: one animation of 8 directions with cels drawn in 0, 1 and 7 only."""
import panels


def setup(folder):
    cels = {0: {0: [(1, 6, 0, 0)]}, 1: {0: [(2, 6, 0, 0)]}, 7: {0: [(3, 6, 0, 0)]}}
    panels.coloured(folder, [panels.anim("eight", cels, directions=8)])
