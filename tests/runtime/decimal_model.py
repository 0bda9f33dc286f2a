#!/usr/bin/env python3
"""Outside judge of the 6502 ADC and SBC helpers, decimal mode included.

The model follows the NMOS 6502's documented behaviour, step by step as the usual published
account of decimal mode states it (valid and invalid BCD operands alike):

ADC, decimal:  AL = (A & 0F) + (B & 0F) + C;  if AL >= 0A: AL = ((AL + 06) & 0F) + 10
               S  = (A & F0) + (B & F0) + AL; if S >= A0: S += 60
               result = S & FF, C = S >= 100
               N and V from the same sum of the high digits taken as signed bytes,
               Z from the binary sum.
SBC, decimal:  AL = (A & 0F) - (B & 0F) + C - 1; if AL < 0: AL = ((AL - 06) & 0F) - 10
               S  = (A & F0) - (B & F0) + AL;    if S < 0: S -= 60
               result = S & FF; every flag from the binary subtraction.

Reads the file the test wrote: for op in (ADC, SBC), D in (0, 1), C in (0, 1), A in 0..255,
M in 0..255, two bytes: the accumulator and the status after the instruction, which started
from status 0x20 | D << 3 | C. Prints the first mismatches and exits with 1 when any.
"""
import sys

N, V, D, Z, C = 0x80, 0x40, 0x08, 0x02, 0x01


def signed(v):
    return v - 256 if v >= 128 else v


def adc(a, m, c, d):
    p = 0x20 | (D if d else 0)
    binary = a + m + c
    if not d:
        r = binary & 0xFF
        if binary > 0xFF:
            p |= C
        if (signed(a) + signed(m) + c) not in range(-128, 128):
            p |= V
    else:
        al = (a & 0x0F) + (m & 0x0F) + c
        if al >= 0x0A:
            al = ((al + 0x06) & 0x0F) + 0x10
        s = (a & 0xF0) + (m & 0xF0) + al
        if s >= 0xA0:
            s += 0x60
        r = s & 0xFF
        if s >= 0x100:
            p |= C
        t = signed(a & 0xF0) + signed(m & 0xF0) + al
        if t not in range(-128, 128):
            p |= V
        # N is bit 7 of the uncorrected high-digit sum
        binary_n = t & 0x80
        if binary_n:
            p |= N
        if (binary & 0xFF) == 0:
            p |= Z
        return r, p
    if r & 0x80:
        p |= N
    if r == 0:
        p |= Z
    return r, p


def sbc(a, m, c, d):
    p = 0x20 | (D if d else 0)
    binary = a - m - (1 - c)
    if binary >= 0:
        p |= C
    if (binary & 0xFF) == 0:
        p |= Z
    if binary & 0x80:
        p |= N
    if (signed(a) - signed(m) - (1 - c)) not in range(-128, 128):
        p |= V
    if not d:
        return binary & 0xFF, p
    al = (a & 0x0F) - (m & 0x0F) + c - 1
    if al < 0:
        al = ((al - 0x06) & 0x0F) - 0x10
    s = (a & 0xF0) - (m & 0xF0) + al
    if s < 0:
        s -= 0x60
    return s & 0xFF, p


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) != 2 * 2 * 2 * 256 * 256 * 2:
        print("unexpected size", len(data))
        return 1
    bad = 0
    i = 0
    for name, fn in (("ADC", adc), ("SBC", sbc)):
        for d in (0, 1):
            for c in (0, 1):
                for a in range(256):
                    for m in range(256):
                        want = fn(a, m, c, d)
                        got = (data[i], data[i + 1])
                        i += 2
                        if got != want:
                            bad += 1
                            if bad <= 10:
                                print("%s D=%d C=%d A=%02X M=%02X: got A=%02X P=%02X, want A=%02X P=%02X"
                                      % (name, d, c, a, m, got[0], got[1], want[0], want[1]))
    print("%d mismatches" % bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
