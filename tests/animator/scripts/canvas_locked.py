from canvas_fixture import setup  # noqa: F401
