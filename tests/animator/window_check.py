#!/usr/bin/env python3
"""window_check.py PNG PAD: judges an animatorkyx screenshot that shows one tool window in the
dark style, whose windows keep PAD pixels of padding inside their edges. Prints "ok", or the
first fault and exits with 1.

The focused window (found by its title bar) lies inside the picture, its background is the
style's window colour at full opacity, and the outer quarter of its left padding (where the
window's own items are never drawn) holds nothing but that background, to the pixel, where the
editor's panels lie behind it: through a see-through background their texts, frames and flat
fills would show. The window reaches down as far as its left border runs unbroken, and ends in a
bottom border there. Rows of the border's colour across the window's left half are lines of the
window itself (a separator's) and are passed over."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402

WINDOW_BG = (15, 15, 15)  # the dark style's window background, opaque


def main(path, pad):
    w, h, channels, rows = pngread.read(path)

    def px(x, y):
        return tuple(rows[y][channels * x:channels * x + 3])

    title = pngread.focused_title(px, w, h)
    if isinstance(title, str):
        return title
    x0, x1, last = title
    inner = last + 2
    if inner + 4 >= h:
        return "the window runs off the bottom of the picture"
    bg = px(x0 + 2, inner + 2)
    if bg != WINDOW_BG:
        return "the window's background is %s at %d,%d, not the opaque %s" % (bg, x0 + 2, inner + 2, WINDOW_BG)
    border = px(x0 - 1, inner + 2)
    bottom = inner + 2
    while bottom + 1 < h and px(x0 - 1, bottom + 1) == border:
        bottom += 1
    if bottom >= h - 2:
        return "the window runs off the bottom of the picture"
    half = (x0 + x1) // 2  # clear of a resize grip and a scroll bar
    for x in range(x0, half):
        if px(x, bottom) != border:
            return "the left border breaks off at %d,%d: no bottom border there (%s at %d,%d)" % (
                x0 - 1, bottom, px(x, bottom), x, bottom)

    def line(y):
        return all(px(x, y) == border for x in range(x0 + 2, half))

    for y in range(inner, bottom - 2):
        strip = [px(x, y) for x in range(x0 + 2, x0 + 2 + pad // 4)]
        if strip[0] == border and line(y):
            continue
        for x, colour in enumerate(strip):
            if colour != bg:
                return "left padding: pixel %s at %d,%d, background %s" % (colour, x0 + 2 + x, y, bg)
    return None


if __name__ == "__main__":
    fault = main(sys.argv[1], int(sys.argv[2]))
    print(fault or "ok")
    sys.exit(1 if fault else 0)
