"""canvas_tools.txt: the saved offsets, point and boxes."""
from canvas_fixture import saved_lines, setup  # noqa: F401


def check(folder, output):
    assert saved_lines(folder, "cel") == ["cel image=1 ticks=6 x=3 y=-40"], saved_lines(folder, "cel")
    assert saved_lines(folder, "point") == ['point name="point 2" x=20 y=-2', 'point name="point 3" x=22 y=-2',
                                            'point name="point 4" x=10 y=-20'], saved_lines(folder, "point")
    assert saved_lines(folder, "box") == ['box name="hit" x=10 y=10 w=4 h=3',
                                          'box name="box 2" x=2 y=3 w=1 h=1'], saved_lines(folder, "box")
