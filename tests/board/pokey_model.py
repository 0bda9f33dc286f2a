#!/usr/bin/env python3
"""A model of one POKEY channel 1 driven by its polynomial counters.

Usage: pokey_model.py <audctl> <audc> <audf> <clocks>
The chip has been reset, SKCTL set to 3 and AUDCTL, AUDF1 and AUDC1 written, then STIMER
(channel 1 output 0, its high-pass sample 1, counter AUDF XOR 0xFF). Channel 1 counts every
clock (AUDCTL bit 6) or on 64 kHz ticks. Prints two lines: channel 1's level after each
clock as hex digits, and the RANDOM register after each clock as two hex digits each.
"""
import sys


def lfsr_tables():
    poly4, poly5, poly9, poly17 = [], [], [], []
    r = 0
    for _ in range(15):
        r = ((r << 1) | (~((r >> 2) ^ (r >> 3)) & 1)) & 0xF
        poly4.append(r)
    r = 0
    for _ in range(31):
        r = ((r << 1) | (~((r >> 2) ^ (r >> 4)) & 1)) & 0x1F
        poly5.append(r)
    r = 0x1FF
    for _ in range(511):
        r = (r >> 1) | (((r ^ (r >> 5)) & 1) << 8)
        poly9.append(r)
    r = 0x1FFFF
    for _ in range(131071):
        r = ((r & 1) << 16) | ((r >> 1) & 0xFF7F) | ((((r >> 8) ^ (r >> 13)) & 1) << 7)
        poly17.append(r)
    # Each register runs through every non-zero state (poly4 and poly5 through every state
    # but their all-ones one) before repeating.
    assert len(set(poly4)) == 15 and len(set(poly5)) == 31
    assert len(set(poly9)) == 511 and len(set(poly17)) == 131071
    return poly4, poly5, poly9, poly17


def main():
    audctl, audc, audf, clocks = (int(a, 0) for a in sys.argv[1:5])
    poly4, poly5, poly9, poly17 = lfsr_tables()
    p4 = p5 = p9 = p17 = 0
    div64 = 0
    counter, borrow, output, filt = audf ^ 0xFF, 0, 0, 1
    full = audctl & 0x40
    levels, randoms = [], []
    for _ in range(clocks):
        p4, p5, p9, p17 = (p4 + 1) % 15, (p5 + 1) % 31, (p9 + 1) % 511, (p17 + 1) % 131071
        div64 += 1
        tick = div64 == 28
        if tick:
            div64 = 0
        if full or tick:
            counter = (counter + 1) & 0xFF
            if counter == 0 and borrow == 0:
                borrow = 4 if full else 1
        if borrow:
            borrow -= 1
            if borrow == 0:
                counter = audf ^ 0xFF
                if (audc & 0x80) or (poly5[p5] & 1):
                    if audc & 0x20:
                        output ^= 1
                    elif audc & 0x40:
                        output = poly4[p4] & 1
                    elif audctl & 0x80:
                        output = poly9[p9] & 1
                    else:
                        output = poly17[p17] & 1
        level = (audc & 0xF) if (output != filt or audc & 0x10) else 0
        levels.append('%x' % level)
        randoms.append('%02x' % ((poly9[p9] & 0xFF) if audctl & 0x80 else (poly17[p17] >> 8) & 0xFF))
    print(''.join(levels))
    print(''.join(randoms))


main()
