#!/usr/bin/env python3
"""Outside judge of the main program's multiply, divide and modulo routines.

Reads lines "op a b" (decimal, signed 16-bit operands) and prints one hex result per line:
  mul16 a b   the low 16 bits of a x b
  mul32 a b   the low 32 bits of a x b
  divide a b  a / b truncated toward zero, as 16 bits (0 when a or b is 0)
  modulo a b  a - b x (a / b), with the sign of a, as 16 bits (0 when a or b is 0)
"""
import sys


def quotient(a, b):
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def main():
    with open(sys.argv[1]) as f:
        for line in f:
            op, a, b = line.split()
            a, b = int(a), int(b)
            if op == "mul16":
                print(f"{(a * b) & 0xFFFF:04X}")
            elif op == "mul32":
                print(f"{(a * b) & 0xFFFFFFFF:08X}")
            elif op == "divide":
                print(f"{(quotient(a, b) if a and b else 0) & 0xFFFF:04X}")
            elif op == "modulo":
                print(f"{(a - b * quotient(a, b) if a and b else 0) & 0xFFFF:04X}")
            else:
                raise SystemExit("unknown op " + op)


main()
