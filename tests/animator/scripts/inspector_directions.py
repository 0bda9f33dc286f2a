"""inspector_directions.txt: one animation of 8 directions, each with a cel."""
import panels


def setup(folder):
    cels = {d: {0: [(1 + d % 3, 6, 0, 0)]} for d in range(8)}
    panels.coloured(folder, [panels.anim("eight", cels, directions=8)])
