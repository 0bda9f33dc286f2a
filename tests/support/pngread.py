"""Shared PNG reader of the test scripts: 8-bit RGB or RGBA, non-interlaced, decoded with zlib
and struct alone so that the check does not rest on the code under test."""
import struct
import zlib


def read(path, colour_types=(2, 6)):
    """Returns (width, height, channels, rows), rows as bytes, top first. Raises ValueError on a
    file that is not such a PNG or has a bad chunk CRC."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, w, h, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        (crc,) = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad chunk CRC")
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in colour_types or interlace != 0:
                raise ValueError("unexpected PNG format %d/%d/%d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * channels
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, channels, rows


# The title bar colour of the focused window in the dark style.
TITLE_ACTIVE = (41, 74, 122)


def focused_title(px, w, h):
    """The focused window's title bar in a dark-style picture, whose pixels `px(x, y)` gives:
    (x0, x1, last row), the widest run of the title colour and the rows it spans; or the fault,
    as a text, when there is none or it touches the picture's edge."""
    runs = []
    for y in range(h):
        x = 0
        while x < w:
            if px(x, y) == TITLE_ACTIVE:
                s = x
                while x < w and px(x, y) == TITLE_ACTIVE:
                    x += 1
                runs.append((x - s, s, x - 1, y))
            x += 1
    if not runs:
        return "no focused window"
    _, x0, x1, _ = max(runs)
    title = [y for (n, s, e, y) in runs if s == x0 and e == x1]
    if x0 <= 0 or x1 >= w - 1:
        return "the window runs off the picture (title bar %d-%d of %d)" % (x0, x1, w)
    return x0, x1, max(title)
