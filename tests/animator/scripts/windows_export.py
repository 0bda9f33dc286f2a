"""windows_export.txt: the project of windows_shots.txt (a 32 x 48 skater pivoted at x 16, a 4 x 2
helmet); the exported index and atlas show the clamped paddings."""
import os
import re

from windows_shots import setup  # noqa: F401 (the same project)


def check(folder, output):
    out = os.path.join(folder, "export")
    sheets = open(os.path.join(out, "sheets.txt")).read()
    # The cell is the skater's 32 px plus the padding on both sides; the origin sits padding + 16 in.
    m = re.search(r"^sheet .* cell_w=(\d+) .* origin=(\d+),", sheets, re.M)
    assert m, sheets
    assert (int(m.group(1)), int(m.group(2))) == (32 + 2 * 64, 64 + 16), m.group(0)
    atlas = open(os.path.join(out, "atlas.atlas")).read()
    # The helmet is packed right of the skater, the padding apart.
    m = re.search(r'^sprite id=2 name="hat" page=0 x=(\d+) y=0 ', atlas, re.M)
    assert m, atlas
    assert int(m.group(1)) == 32 + 16, m.group(0)
