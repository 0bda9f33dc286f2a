from timeline_fixture import setup  # noqa: F401
