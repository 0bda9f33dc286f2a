#!/usr/bin/env python3
"""read_export.py sheets|atlas INDEX...: reads exported indexes and the PNG files they name.

Checks the header lines and the key order of every record, decodes every PNG (8-bit RGBA,
zlib and the five row filters) and checks its size against the index. Prints, one per line,
tab-separated, after a line "INDEX  path" for each index:
  R  keyword  key=value ...      every record, strings unescaped
  PNG  file  w  h                every PNG read
  CELL  file  dir  index  crc    sheets: CRC-32 of the RGBA bytes of each frame's cell
  SPRITE  id  crc                atlas: CRC-32 of the RGBA bytes of each placed sprite
  ERROR  text                    a fault (exit status 1)
"""
import os
import struct
import sys
import zlib

SHEET_HEAD = [
    "kyxSHEETS 1",
    "# Sprite sheets exported by the Kyxride animation editor (animatorkyx), see docs/animator.md.",
    "# Every frame is a cell of cell_w x cell_h; the animation's origin is at 'origin' inside each cell.",
]
ATLAS_HEAD = [
    "kyxATLAS 1",
    "# Atlas exported by the Kyxride animation editor (animatorkyx), see docs/animator.md.",
    "# sprite: its pixels are the rectangle x, y, w, h of the page; pivot is relative to that rectangle.",
    "# The animations below refer to sprites by id (cel image=ID).",
    "",
]
KEYS = {
    "sheet": ["anim", "file", "w", "h", "cell_w", "cell_h", "origin", "directions", "frames",
              "loop", "loop_start"],
    "frame": ["dir", "index", "x", "y", "ticks", "events"],
    "page": ["index", "file", "w", "h"],
    "sprite": ["id", "name", "page", "x", "y", "w", "h", "pivot"],
}
OPTIONAL = {"events"}
errors = []


def fail(text):
    errors.append(text)


def parse_record(line):
    """keyword key=value ... with quoted strings; returns (keyword, [(key, value)])."""
    word, _, rest = line.partition(" ")
    pairs, i = [], 0
    while i < len(rest):
        eq = rest.index("=", i)
        key = rest[i:eq]
        i = eq + 1
        if i < len(rest) and rest[i] == '"':
            i += 1
            value = []
            while rest[i] != '"':
                if rest[i] == "\\":
                    i += 1
                    value.append({"n": "\n", "t": "\t"}.get(rest[i], rest[i]))
                else:
                    value.append(rest[i])
                i += 1
            i += 1
            value = "".join(value)
        else:
            end = rest.find(" ", i)
            end = len(rest) if end < 0 else end
            value = rest[i:end]
            i = end
        if i < len(rest):
            if rest[i] != " ":
                raise ValueError("no space after " + key)
            i += 1
        pairs.append((key, value))
    return word, pairs


def check_keys(word, pairs, lineno):
    if word not in KEYS:
        return
    want = [k for k in KEYS[word]]
    got = [k for k, _ in pairs]
    expect = [k for k in want if k in got or k not in OPTIONAL]
    if got != expect:
        fail("line %d: %s keys %s" % (lineno, word, ",".join(got)))


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        crc = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad chunk CRC")
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, ctype, interlace) != (8, 6, 0):
                raise ValueError("not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * 4
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(h):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        prev = line
    return w, h, rows


def crop(rows, x, y, w, h):
    return b"".join(rows[y + j][x * 4:(x + w) * 4] for j in range(h))


def read_index(mode, index):
    errors.clear()
    folder = os.path.dirname(index)
    lines = open(index, "rb").read().decode("utf-8").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    head = SHEET_HEAD if mode == "sheets" else ATLAS_HEAD
    if lines[:len(head)] != head:
        fail("header " + repr(lines[:len(head)]))
    out = []
    records = []
    for n, line in enumerate(lines[len(head):], len(head) + 1):
        if line == "" or line.startswith("#"):
            continue
        word, pairs = parse_record(line)
        check_keys(word, pairs, n)
        records.append((word, dict(pairs)))
        out.append("\t".join(["R", word] + ["%s=%s" % kv for kv in pairs]))

    pngs = {}

    def png(name, w, h):
        if name not in pngs:
            pngs[name] = read_png(os.path.join(folder, name))
            out.append("PNG\t%s\t%d\t%d" % (name, pngs[name][0], pngs[name][1]))
        pw, ph, rows = pngs[name]
        if (pw, ph) != (w, h):
            fail("%s is %d x %d, the index says %d x %d" % (name, pw, ph, w, h))
        return rows

    if mode == "sheets":
        sheet = None
        for word, r in records:
            if word == "sheet":
                sheet = r
                rows = png(r["file"], int(r["w"]), int(r["h"]))
            elif word == "frame":
                cw, ch = int(sheet["cell_w"]), int(sheet["cell_h"])
                x, y = int(r["x"]), int(r["y"])
                if x % cw or y % ch or x + cw > int(sheet["w"]) or y + ch > int(sheet["h"]):
                    fail("frame cell %d,%d outside the grid" % (x, y))
                    continue
                crc = zlib.crc32(crop(rows, x, y, cw, ch)) & 0xFFFFFFFF
                out.append("CELL\t%s\t%s\t%s\t%d" % (sheet["file"], r["dir"], r["index"], crc))
    else:
        pages = {}
        for word, r in records:
            if word == "page":
                pages[int(r["index"])] = png(r["file"], int(r["w"]), int(r["h"]))
            elif word == "sprite" and int(r["page"]) >= 0:
                rows = pages[int(r["page"])]
                x, y, w, h = (int(r[k]) for k in "xywh")
                if y + h > len(rows) or (x + w) * 4 > len(rows[0]):
                    fail("sprite %s outside its page" % r["id"])
                    continue
                crc = zlib.crc32(crop(rows, x, y, w, h)) & 0xFFFFFFFF
                out.append("SPRITE\t%s\t%d" % (r["id"], crc))
    for e in errors:
        out.append("ERROR\t" + e)
    sys.stdout.write("INDEX\t%s\n" % index + "\n".join(out) + "\n")
    return 1 if errors else 0


def main():
    status = 0
    for index in sys.argv[2:]:
        status |= read_index(sys.argv[1], index)
    return status


if __name__ == "__main__":
    sys.exit(main())
