#!/usr/bin/env python3
"""Outside reader and writer of level-mod files, with struct doing the byte layout.

  kyxmod.py read PATH
      prints "image_size=%x town=%x park=%x count=%d", then one line "%x %s" (offset, hex
      bytes) per chunk
  kyxmod.py write PATH MAGIC IMAGE_SIZE BASES COUNT [OFFSET:LENGTH:HEX]...
      writes the header as given (numbers in hex) and each chunk's declared offset and length
      followed by the bytes of HEX, so that files may be made to lie about their sizes
"""
import struct
import sys


def read(path):
    data = open(path, "rb").read()
    magic, image_size, town, park, count = struct.unpack_from("<8sIHHI", data, 0)
    assert magic == b"kyxMOD01", magic
    print("image_size=%x town=%x park=%x count=%d" % (image_size, town, park, count))
    pos = 20
    for _ in range(count):
        offset, length = struct.unpack_from("<II", data, pos)
        pos += 8
        chunk = data[pos:pos + length]
        assert len(chunk) == length, "short chunk"
        pos += length
        print("%x %s" % (offset, chunk.hex()))
    assert pos == len(data), "trailing bytes"


def write(path, magic, image_size, bases, count, chunks):
    out = magic.encode("ascii") + struct.pack("<III", int(image_size, 16), int(bases, 16),
                                              int(count, 16))
    for spec in chunks:
        offset, length, data = spec.split(":")
        out += struct.pack("<II", int(offset, 16), int(length, 16)) + bytes.fromhex(data)
    open(path, "wb").write(out)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6], sys.argv[7:])
