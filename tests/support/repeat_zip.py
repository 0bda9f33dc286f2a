#!/usr/bin/env python3
"""repeat_zip.py OUT SOURCE RECORDS KIND NAME...: one entry, many central records.

Packs SOURCE as one entry with zipfile (deflated; stored when KIND begins with "stored-"), then
writes OUT with that entry's data once and RECORDS central-directory records (at most 65535)
that all point at it; record i is named NAME[i % len(NAME)]. The rest of KIND says how the
records tell of the entry:
  right    every record as the entry is
  wrong    every record with the entry's CRC-32, its lowest bit flipped
  crcs     record i with the CRC-32 XOR (i + 1): each another wrong CRC
  sizes    record i declares a size of i + 1 bytes less than the entry's (SOURCE must be longer
           than RECORDS bytes)
  methods  record i with method i and the wrong CRC of "wrong"
  cut      even records with the compressed size one byte short, odd ones as the entry is
  spread   (stored only, at most 2000 records) record i with a local header of its own whose data
           begins i bytes into the entry's data, the CRC-32 of "wrong": each record another data
           location, each as long as the entry and running into what follows it
  apart    record i with a local header of its own (no name) followed by a copy of the entry's
           data, the CRC-32 of "wrong": each record another data location, 30 bytes and the
           data's apart (an empty SOURCE deflates to one empty block of 2 bytes)"""
import io
import struct
import sys
import zipfile

out, source, records, kind, *names = sys.argv[1:]
records = int(records)
stored = kind.startswith("stored-")
kind = kind[len("stored-"):] if stored else kind
assert 0 < records <= 0xFFFF and names
assert kind in ("right", "wrong", "crcs", "sizes", "methods", "cut", "spread", "apart")
assert kind != "spread" or (stored and records <= 2000)

buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED) as z:
    z.write(source, names[0])
info = zipfile.ZipFile(buf).infolist()[0]
data = buf.getvalue()
method = 0 if stored else 8
wrong = info.CRC ^ 1

name_len, extra_len = struct.unpack_from("<HH", data, 26)
local_len = 30 + name_len + extra_len
local = bytearray(data[:local_len + info.compress_size])
struct.pack_into("<I", local, 14, info.CRC if kind in ("right", "cut") else wrong)
if kind == "spread":
    # Headers of 30 bytes one after another, each one's extra field reaching to its data.
    region = 30 * records
    local = bytearray()
    for i in range(records):
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, wrong, info.compress_size,
                             info.file_size, 0, region + i - 30 * i - 30)
    local += data[local_len:local_len + info.compress_size]
if kind == "apart":
    payload = data[local_len:local_len + info.compress_size]
    local = bytearray()
    for i in range(records):
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, wrong, info.compress_size,
                             info.file_size, 0, 0)
        local += payload

central = bytearray()
for i in range(records):
    name = names[i % len(names)].encode()
    crc, csize, size, m = info.CRC, info.compress_size, info.file_size, method
    if kind in ("wrong", "methods"):
        crc = wrong
    if kind == "crcs":
        crc = info.CRC ^ (i + 1)
    if kind == "sizes":
        size -= i + 1
        if stored:
            csize = size
    if kind == "methods":
        m = i
    if kind == "cut" and i % 2 == 0:
        csize -= 1
    offset = 30 * i if kind == "spread" else 0
    if kind == "apart":
        offset = (30 + info.compress_size) * i
    if kind in ("spread", "apart"):
        crc = wrong
    central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, m, 0, 0, crc,
                           csize, size, len(name), 0, 0, 0, 0, 0, offset)
    central += name
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, records, records, len(central), len(local), 0)
with open(out, "wb") as f:
    f.write(local + central + end)
