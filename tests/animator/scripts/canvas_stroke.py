"""canvas_stroke.txt: the saved block.png is white along x 2 from y 30 up to y 6 (animation
y -10 to -34), its old colour elsewhere."""
from canvas_fixture import BLOCK, pixel, setup  # noqa: F401


def check(folder, output):
    white = (255, 255, 255, 255)
    for y in (30, 20, 11, 8, 6):
        assert pixel(folder, 2, y) == white, (y, pixel(folder, 2, y))
    for x, y in ((2, 31), (2, 5), (3, 10), (12, 6)):
        assert pixel(folder, x, y) == BLOCK, (x, y, pixel(folder, x, y))
