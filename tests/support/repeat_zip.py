#!/usr/bin/env python3
"""repeat_zip.py OUT SOURCE RECORDS CRC NAME...: one entry, many central records.

Packs SOURCE as one deflated entry with zipfile, then writes OUT with that entry's data once and
RECORDS central-directory records (at most 65535) that all point at it; record i is named
NAME[i % len(NAME)]. CRC is 'right' or 'wrong' (the entry's CRC-32 with its lowest bit flipped)."""
import io
import struct
import sys
import zipfile

out, source, records, crc_kind, *names = sys.argv[1:]
records = int(records)
assert 0 < records <= 0xFFFF and names

buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
    z.write(source, names[0])
info = zipfile.ZipFile(buf).infolist()[0]
data = buf.getvalue()
crc = info.CRC ^ (1 if crc_kind == "wrong" else 0)

name_len, extra_len = struct.unpack_from("<HH", data, 26)
local_len = 30 + name_len + extra_len
local = bytearray(data[:local_len + info.compress_size])
struct.pack_into("<I", local, 14, crc)

central = bytearray()
for i in range(records):
    name = names[i % len(names)].encode()
    central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0, crc,
                           info.compress_size, info.file_size, len(name), 0, 0, 0, 0, 0, 0)
    central += name
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, records, records, len(central), len(local), 0)
with open(out, "wb") as f:
    f.write(local + central + end)
