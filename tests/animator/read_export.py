#!/usr/bin/env python3
"""read_export.py sheets|atlas INDEX...: reads exported indexes and the PNG files they name.

Checks the header lines and the key order of every record, decodes every PNG (8-bit RGBA,
zlib and the five row filters) and checks its size against the index, and checks the comment
lines that end the index: one "export" line, a "wrote" line with the size and CRC-32 each file
now has for every file the records name (and any others), and a last "check" line with the size
and CRC-32 of every byte before it. Prints, one per line,
tab-separated, after a line "INDEX  path" for each index:
  R  keyword  key=value ...      every record, strings unescaped
  PNG  file  w  h                every PNG read
  CELL  file  dir  index  crc    sheets: CRC-32 of the RGBA bytes of each frame's cell
  SPRITE  id  crc                atlas: CRC-32 of the RGBA bytes of each placed sprite
  ERROR  text                    a fault (exit status 1)
"""
import os
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pngread  # noqa: E402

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
    w, h, _, rows = pngread.read(path, (6,))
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
    wrote, exports, check = {}, 0, None
    raw = open(index, "rb").read()
    for n, line in enumerate(lines[len(head):], len(head) + 1):
        if line.startswith("# ") and line[2:].split(" ")[0] in ("export", "wrote", "check"):
            word, pairs = parse_record(line[2:])
            pairs = dict(pairs)
            if word == "export":
                exports += 1
            elif word == "wrote":
                wrote[pairs["file"]] = (int(pairs["size"]), int(pairs["crc"], 16))
            else:
                check = (n, int(pairs["size"]), int(pairs["crc"], 16))
            continue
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
    if exports != 1:
        fail("%d export lines" % exports)
    for name, (size, crc) in wrote.items():
        data = open(os.path.join(folder, name), "rb").read() if os.path.exists(os.path.join(folder, name)) else None
        if data is None or len(data) != size or zlib.crc32(data) & 0xFFFFFFFF != crc:
            fail("%s is not as the index lists it" % name)
    for name in pngs:
        if name not in wrote:
            fail("%s is not listed with its size and CRC" % name)
    if check is None or check[0] != len(lines):
        fail("no check line at the end")
    else:
        start = len(raw) - len(lines[-1].encode("utf-8")) - 1
        if check[1] != start or zlib.crc32(raw[:start]) & 0xFFFFFFFF != check[2]:
            fail("the check line does not hold")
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
