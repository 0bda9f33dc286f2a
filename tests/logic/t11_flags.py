#!/usr/bin/env python3
"""Outside judge of T-11 instruction results and condition codes.

Reads a case file of lines "op src dst psw" (hex), where src is R0 and dst is R1 before the
instruction (single-operand instructions work on R1 alone), and prints "dst psw" (hex) for
each: R1 and the PSW after it. Written from the PDP-11 instruction definitions with plain
integers: overflow is a signed result outside the signed range, carry an unsigned one.
"""
import sys

N, Z, V, C = 8, 4, 2, 1
BYTE_OPS = {"movb", "cmpb", "bitb", "bicb", "bisb", "clrb", "comb", "incb", "decb", "negb",
            "adcb", "sbcb", "tstb", "rorb", "rolb", "asrb", "aslb"}


def signed(x, bits):
    return x - (1 << bits) if x & (1 << (bits - 1)) else x


def run(op, src, dst, psw):
    byte = op in BYTE_OPS
    bits = 8 if byte else 16
    mask = (1 << bits) - 1
    top = 1 << (bits - 1)
    s = src & mask
    d = dst & mask
    cin = psw & C
    base = op[:-1] if byte else op
    n = z = v = c = None  # None: unchanged
    r = None  # None: destination not written

    def nz(x):
        return bool(x & top), x == 0

    if base == "mov":
        r = s
        n, z = nz(r)
        v = False
    elif base == "add":
        total = s + d
        r = total & mask
        n, z = nz(r)
        sv = signed(s, bits) + signed(d, bits)
        v = not (-top <= sv < top)
        c = total > mask
    elif base == "sub":  # SUB src,dst: dst - src
        r = (d - s) & mask
        n, z = nz(r)
        sv = signed(d, bits) - signed(s, bits)
        v = not (-top <= sv < top)
        c = d < s
    elif base == "cmp":  # src - dst, nothing written
        t = (s - d) & mask
        n, z = nz(t)
        sv = signed(s, bits) - signed(d, bits)
        v = not (-top <= sv < top)
        c = s < d
    elif base == "bit":
        n, z = nz(s & d)
        v = False
    elif base == "bic":
        r = d & ~s & mask
        n, z = nz(r)
        v = False
    elif base == "bis":
        r = d | s
        n, z = nz(r)
        v = False
    elif base == "xor":
        r = d ^ s
        n, z = nz(r)
        v = False
    elif base == "clr":
        r = 0
        n, z, v, c = False, True, False, False
    elif base == "com":
        r = ~d & mask
        n, z = nz(r)
        v, c = False, True
    elif base == "inc":
        r = (d + 1) & mask
        n, z = nz(r)
        v = signed(d, bits) + 1 >= top
    elif base == "dec":
        r = (d - 1) & mask
        n, z = nz(r)
        v = signed(d, bits) - 1 < -top
    elif base == "neg":
        r = (-d) & mask
        n, z = nz(r)
        v = -signed(d, bits) >= top
        c = r != 0
    elif base == "adc":
        total = d + cin
        r = total & mask
        n, z = nz(r)
        v = signed(d, bits) + cin >= top
        c = total > mask
    elif base == "sbc":
        r = (d - cin) & mask
        n, z = nz(r)
        v = signed(d, bits) - cin < -top
        c = d < cin
    elif base == "tst":
        n, z = nz(d)
        v, c = False, False
    elif base in ("ror", "rol", "asr", "asl"):
        if base == "ror":
            r, c = (d >> 1) | (top if cin else 0), bool(d & 1)
        elif base == "rol":
            r, c = ((d << 1) & mask) | cin, bool(d & top)
        elif base == "asr":
            r, c = (d >> 1) | (d & top), bool(d & 1)
        else:
            r, c = (d << 1) & mask, bool(d & top)
        n, z = nz(r)
        v = n != c
    elif base == "swab":
        r = ((d << 8) | (d >> 8)) & 0xFFFF
        n, z = bool(r & 0x80), (r & 0xFF) == 0
        v, c = False, False
    elif base == "sxt":
        neg_in = bool(psw & N)
        r = 0xFFFF if neg_in else 0
        z, v = not neg_in, False
    else:
        raise SystemExit("unknown op " + op)

    out = dst
    if r is not None:
        if op == "movb":
            out = r | (0xFF00 if r & 0x80 else 0)
        elif byte:
            out = (dst & 0xFF00) | r
        else:
            out = r
    flags = psw
    for bit, val in ((N, n), (Z, z), (V, v), (C, c)):
        if val is not None:
            flags = (flags | bit) if val else (flags & ~bit)
    return out & 0xFFFF, flags & 0xFF


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            op, a, b, p = line.split()
            r, flags = run(op, int(a, 16), int(b, 16), int(p, 16))
            print(f"{r:04X} {flags:02X}")


main()
