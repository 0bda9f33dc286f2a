#!/usr/bin/env python3
"""layout_check.py PNG PAD main|window: judges a tracker screenshot in the dark style, whose
windows keep PAD pixels of padding inside their edges. Prints "ok", or the first fault and
exits with 1.

main: the main window fills the picture; nothing lies in its side padding below the menu bar
or in its bottom padding (a line cut off at an edge draws into it), and the toolbar's last two
items are drawn: the Follow check mark and the Volume slider's grab.
window: the focused tool window (found by its title bar) lies inside the picture, and its
padding at the right, left of its scroll bar, holds nothing but its background, to the pixel:
the window is opaque, so nothing of the panels behind it shows there."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402

CHECK_MARK = (66, 150, 250)
SLIDER_GRAB = (61, 133, 224)
SCROLL_GRAB = (79, 79, 79)


def main(path, pad, kind):
    w, h, _, rows = pngread.read(path, (2,))

    def px(x, y):
        return tuple(rows[y][3 * x:3 * x + 3])

    def clean(x0, x1, y0, y1, bg, where):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if px(x, y) != bg:
                    return "%s: pixel %s at %d,%d, background %s" % (where, px(x, y), x, y, bg)
        return None

    if kind == "main":
        bg = px(pad // 2, h // 2)
        top = next(y for y in range(h) if px(pad // 2, y) == bg and px(w - pad // 2, y) == bg)
        fault = (clean(3, pad - 3, top, h - 3, bg, "left padding")
                 or clean(w - pad + 3, w - 3, top, h - 3, bg, "right padding")
                 or clean(3, w - 3, h - pad + 3, h - 3, bg, "bottom padding"))
        if fault:
            return fault
        colours = set(px(x, y) for y in range(top, h // 2) for x in range(w))
        for name, colour in (("Follow check mark", CHECK_MARK), ("Volume slider grab", SLIDER_GRAB)):
            if colour not in colours:
                return "no %s in the toolbar" % name
        return None

    title = pngread.focused_title(px, w, h)
    if isinstance(title, str):
        return title
    x0, x1, last = title
    inner = last + 2
    bg = px(x0 + pad // 2, inner + pad)
    bottom = inner + pad
    while bottom + 1 < h and px(x0 + pad // 2, bottom + 1) == bg:
        bottom += 1
    if bottom >= h - 2:
        return "the window runs off the bottom of the picture"
    # The scroll bar, when there is one, stands in the padding's place; its grab marks it.
    grab = [x for y in range(inner, bottom) for x in range(x1 - 3 * pad, x1) if px(x, y) == SCROLL_GRAB]
    edge = min(grab) - 2 if grab else x1
    return clean(edge - pad + 2, edge - 2, inner, bottom - 2, bg, "window's right padding")


if __name__ == "__main__":
    fault = main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
    print(fault or "ok")
    sys.exit(1 if fault else 0)
