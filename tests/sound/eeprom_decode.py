#!/usr/bin/env python3
"""Outside reader of the statistics record slots of a 512-byte EEPROM image.

Slot s (s = 0-21) is the 16-byte codeword at offset 16 s. In each of the 8 bit planes the
codeword is an extended Hamming code: the XOR of the numbers of the positions whose bit is set
(the syndrome) is 0, and the plane holds an odd number of set bits (all 16 bytes XOR to 0xFF).
A plane with odd parity and syndrome p has one wrong bit, at position p (0: the parity bit);
a plane with even parity and a non-zero syndrome has two. Record bytes 0-9 and the header sit
at the eleven positions given on the command line; the header is type << 4 | sequence.

Usage: eeprom_decode.py IMAGE POS0,POS1,...,POS10
Prints one line per slot: "s erased", "s bad", or "s ok|fixed HEADER DATA" in hex.
"""
import sys


def decode(word, positions):
    if all(b == 0xFF for b in word):
        return 'erased', None
    word = list(word)
    fixed = False
    for bit in range(8):
        mask = 1 << bit
        syndrome, parity = 0, 0
        for p in range(16):
            if word[p] & mask:
                syndrome ^= p
                parity ^= 1
        if parity == 1 and syndrome == 0:
            continue
        if parity == 1:
            return 'bad', None          # two wrong bits in this plane
        word[syndrome] ^= mask          # one wrong bit (the parity bit when syndrome is 0)
        fixed = True
    return ('fixed' if fixed else 'ok'), [word[p] for p in positions]


def main():
    image = open(sys.argv[1], 'rb').read()
    positions = [int(v) for v in sys.argv[2].split(',')]
    assert len(image) == 512 and len(positions) == 11
    for s in range(22):
        status, fields = decode(image[16 * s:16 * s + 16], positions)
        if fields is None:
            print(s, status)
        else:
            print(s, status, '%02x' % fields[10], bytes(fields[:10]).hex())


main()
