#!/usr/bin/env python3
"""zip_tool.py OUT [options] ENTRY...: writes a ZIP archive with zipfile, then damages it.

ENTRY is [METHOD:]ARCNAME=SOURCE with METHOD stored, deflated (default) or bzip2.
Options:
  --comment N              an archive comment of N bytes
  --trailing N             N bytes after the end record, outside every structure
  --set ARCNAME:FIELD=V    overwrite a central-directory field of the entry ARCNAME
                           (method, crc, csize, size, offset)
  --eocd FIELD=V           overwrite an end-record field (total, cd_offset)
Values are integers in Python syntax (0x.. allowed)."""
import struct
import sys
import zipfile

METHODS = {"stored": zipfile.ZIP_STORED, "deflated": zipfile.ZIP_DEFLATED,
           "bzip2": zipfile.ZIP_BZIP2}
CENTRAL_FIELDS = {"method": (10, "<H"), "crc": (16, "<I"), "csize": (20, "<I"),
                  "size": (24, "<I"), "offset": (42, "<I")}
EOCD_FIELDS = {"total": (10, "<H"), "cd_offset": (16, "<I")}


def main():
    out, *rest = sys.argv[1:]
    comment, trailing, sets, eocds, entries = 0, 0, [], [], []
    i = 0
    while i < len(rest):
        arg = rest[i]
        if arg in ("--comment", "--trailing", "--set", "--eocd"):
            value = rest[i + 1]
            i += 2
            if arg == "--comment":
                comment = int(value, 0)
            elif arg == "--trailing":
                trailing = int(value, 0)
            elif arg == "--set":
                name, assign = value.rsplit(":", 1)
                field, v = assign.split("=")
                sets.append((name, field, int(v, 0)))
            else:
                field, v = value.split("=")
                eocds.append((field, int(v, 0)))
            continue
        method = "deflated"
        if ":" in arg.split("=", 1)[0]:
            method, arg = arg.split(":", 1)
        arcname, source = arg.split("=", 1)
        entries.append((METHODS[method], arcname, source))
        i += 1

    with zipfile.ZipFile(out, "w") as z:
        for method, arcname, source in entries:
            z.write(source, arcname, compress_type=method)
        z.comment = b"c" * comment

    data = bytearray(open(out, "rb").read())
    end = len(data) - 22 - comment
    assert data[end:end + 4] == b"PK\x05\x06"
    total, cd_offset = struct.unpack_from("<HxxxxI", data, end + 10)
    pos = cd_offset
    for _ in range(total):
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, pos + 28)
        name = data[pos + 46:pos + 46 + name_len].decode()
        for target, field, value in sets:
            if target == name:
                offset, fmt = CENTRAL_FIELDS[field]
                struct.pack_into(fmt, data, pos + offset, value)
        pos += 46 + name_len + extra_len + comment_len
    for field, value in eocds:
        offset, fmt = EOCD_FIELDS[field]
        struct.pack_into(fmt, data, end + offset, value)
    data += b"t" * trailing
    open(out, "wb").write(data)


main()
