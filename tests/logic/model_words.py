"""Shared pieces of the python3 models: signed readings and a 4 KB RAM of bytes and words."""


def s8(v):
    v &= 0xFF
    return v - 0x100 if v & 0x80 else v


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


class Ram:
    def __init__(self):
        self.ram = bytearray(0x1000)

    def b(self, a):
        return self.ram[a]

    def w(self, a):
        return self.ram[a] | self.ram[a + 1] << 8

    def setb(self, a, v):
        self.ram[a] = v & 0xFF

    def setw(self, a, v):
        self.ram[a] = v & 0xFF
        self.ram[a + 1] = (v >> 8) & 0xFF
