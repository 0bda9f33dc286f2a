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

Usage: eeprom_decode.py IMAGE scores
Reads the score area after the slots (offset 352): 20 entries of the first table (a 24-bit
score, big-endian, and three 5-bit letter codes in two bytes), then 20 of the second (a 9-bit
value: its high eight bits, then bit 0 as bit 7 of the first letter byte). Prints one line per
entry: "TABLE INDEX VALUE LETTERS" (letter code c is chr(65 + c), 31 a space).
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


def letters(b0, b1):
    codes = ((b0 >> 2) & 31, (b0 & 3) << 3 | b1 >> 5, b1 & 31)
    return ''.join(' ' if c == 31 else chr(65 + c) for c in codes)


def scores(image):
    area = image[352:512]
    for k in range(20):
        e = area[5 * k:5 * k + 5]
        print(1, k, e[0] << 16 | e[1] << 8 | e[2], letters(e[3], e[4]).replace(' ', '_'))
    for k in range(20):
        e = area[100 + 3 * k:100 + 3 * k + 3]
        print(2, k, e[0] << 1 | e[1] >> 7, letters(e[1] & 0x7F, e[2]).replace(' ', '_'))


def main():
    image = open(sys.argv[1], 'rb').read()
    if sys.argv[2] == 'scores':
        assert len(image) == 512
        scores(image)
        return
    positions = [int(v) for v in sys.argv[2].split(',')]
    assert len(image) == 512 and len(positions) == 11
    for s in range(22):
        status, fields = decode(image[16 * s:16 * s + 16], positions)
        if fields is None:
            print(s, status)
        else:
            print(s, status, '%02x' % fields[10], bytes(fields[:10]).hex())


main()
