#!/usr/bin/env python3
"""Outside model of the palette capture's random player (seed 3), frame by frame.

  random_player.py FRAMES
      prints "rotary_steps button1 button2" for frames 0 .. FRAMES-1
"""
import sys


def main(frames):
    rng = 3
    turn = 0
    spin_rate = spin_frames = b1 = b2 = 0

    def draw():
        nonlocal rng
        rng = (rng * 1664525 + 1013904223) & 0xFFFFFFFF
        return rng >> 16

    for _ in range(frames):
        c = spin_frames
        spin_frames = c - 1
        if c <= 0:
            r1 = draw()
            r2 = draw()
            spin_rate = r1 % 5 - 2
            spin_frames = r2 % 60 + 5
        turn += spin_rate
        if b1 <= 0:
            if draw() % 40 == 0:
                b1 = draw() % 20 + 3
        else:
            b1 -= 1
        if b2 <= 0:
            if draw() % 50 == 0:
                b2 = draw() % 30 + 3
        else:
            b2 -= 1
        print("%d %d %d" % (turn & 0xFF, int(b1 > 0), int(b2 > 0)))


if __name__ == "__main__":
    main(int(sys.argv[1]))
