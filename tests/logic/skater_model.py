#!/usr/bin/env python3
"""The skater's movement frame by frame: steering (facing, wall contact, air spin, the turn
counter, rolling backwards, skids, steep-slope turn sequences) and speed and height (launch,
slope pull, skid braking, kicking and pushing, limits and friction, the snap to standstill,
velocities, height velocity, gravity, draw layer), with the rolling noise.

Input file (one item a line):
  B bank addr value   a byte of a ROM page seen through window B
  F addr value        a byte of the fixed program
  C addr size ...     the cells to report after each frame
  W addr size value   a RAM write (before the first frame, or before the frame it follows)
  FRAME               runs one frame
Output: one line per frame, the reported cells in hex, then "|" and the sounds queued.

The routines outside the skater routine are stand-ins of the test with these effects:
  skater_motion_params: nothing (the test sets the surface vector and the pull)
  skater_velocity: vx0 = speed, vy0 = speed >> 1, speed class = min(15, (2 |speed|) >> 8)
  skater_take_off: in the air, gravity 12, vz0 = 0x40
  direction_bit(f): 1 when (f - direction) AND 15 is 3 or 13
  skater_phase10: phase 10, 0x0330 = 10, in a skid (skater_air 2)
  reset_skater_state: phase 0, 0x0330 0, frame bytes 0x0771 0x0791 0x0772 0, 0x0320 = 1
  frame_delta_bonus: sound "B" in the list
"""
import sys

from model_words import Ram, s8, s16

KICK_SPEED = 384


class Skater(Ram):
    def __init__(self):
        super().__init__()
        self.rom_b = {}
        self.fixed = {}
        self.bank_b = 0
        self.sounds = []

    def rb(self, a):  # a CPU byte read
        a &= 0xFFFF
        if a < 0x1000:
            return self.ram[a]
        if 0x6000 <= a < 0x8000:
            return self.rom_b.get((self.bank_b, a), 0)
        if a >= 0x8000:
            return self.fixed.get(a, 0)
        return 0

    def rw(self, a):
        return self.rb(a) | self.rb(a + 1) << 8

    def select_b(self, bank):
        self.bank_b = bank
        self.setw(0x01D4, bank)

    # cells
    speed = property(lambda s: s16(s.w(0x01B4)), lambda s, v: s.setw(0x01B4, v))
    facing = property(lambda s: s.b(0x01F8), lambda s, v: s.setb(0x01F8, v))
    direction = property(lambda s: s.b(0x031D), lambda s, v: s.setb(0x031D, v))
    air = property(lambda s: s.b(0x01EA), lambda s, v: s.setb(0x01EA, v))
    phase = property(lambda s: s.b(0x01EB), lambda s, v: s.setb(0x01EB, v))
    terrain = property(lambda s: s.b(0x0327))

    # stand-ins
    def reset_skater_state(self):
        self.phase = 0
        for a in (0x0330, 0x0771, 0x0791, 0x0772):
            self.setb(a, 0)
        self.setb(0x0320, 1)

    def skater_velocity(self):
        v = self.speed
        self.setw(0x04F0, v)
        self.setw(0x0570, v >> 1)
        self.setb(0x0331, min(15, ((2 * abs(v)) & 0xFFFF) >> 8))

    def skater_take_off(self):
        self.air = 0
        self.setw(0x02EE, 12)
        self.setw(0x05B0, 0x40)

    def direction_bit(self, f):
        return 1 if (f - self.direction) & 15 in (3, 13) else 0

    def skater_phase10(self):
        self.phase = 10
        self.setb(0x0330, 10)
        self.air = 2

    @staticmethod
    def fold(diff):
        sign = (diff > 0) - (diff < 0)
        mag = abs(diff)
        if mag > 8:
            mag, sign = 16 - mag, -sign
        return mag, sign

    def rolling_sound(self):
        if self.b(0x031F) or self.b(0x0330):
            return
        a = abs(self.speed) & 0xFFFF
        level = s16(self.w(0x01DC))
        d = s16(a - level)
        if abs(d) < 50:
            return
        if d > 0:
            self.sounds.append(0x46 if level <= 0 else 0x48)
            self.setw(0x01DC, level + 27)
        else:
            level = s16(level - 27)
            self.setw(0x01DC, level)
            if s16(a) < 128 and level != 0:
                self.setw(0x01DC, 0)
                self.sounds.append(0x53)
            else:
                self.sounds.append(0x49)

    # stage 1: steering
    def steer(self):
        self.select_b(0x2C00)
        steer = self.rb(0x6000 + (self.w(0x01C6) >> 1))
        wall = s8(self.b(0x031B))
        if wall >= 0:
            if wall < 63:
                if self.air != 1:
                    self.setb(0x031B, 63)
                target = s8(self.b(0x031B))
            else:
                target = steer
                if target == self.facing:
                    self.setb(0x031B, 0xFF)
            _, s = self.fold(target - self.facing)
            steer = (self.facing + s) & 15
        self.setb(0x031A, steer)
        m = s8(self.b(0x031E))
        if m != 0:
            if abs(self.speed) < 128 or self.speed == -32768:
                self.setb(0x031C, 3)
                self.speed = 0x0160 if s16(self.w(0x01B6)) >= 0 else 0xFEA0
            self.setw(0x01B6, self.w(0x01B4))
        if m == 1:
            if self.phase:
                self.reset_skater_state()
            if s8(self.b(0x0325)) > 0:
                self.setb(0x0325, 126)
            self.facing = steer
            if self.facing == self.b(0x031B) and self.b(0x0329) != self.b(0x0328):
                self.setb(0x031C, self.b(0x031C) - 1)
                if self.b(0x031C) == 0:
                    self.setb(0x031B, 63)
                    self.setb(0x031E, 0)
                    self.setb(0x0328, 0xFE)
            if s8(self.b(0x031B)) < 0:
                self.setb(0x031E, 0)
                self.setb(0x0328, 0xFE)
            if self.air:
                self.direction = self.facing
            return
        if m == 2 and self.b(0x0329) != self.b(0x0328):
            self.setb(0x031C, self.b(0x031C) - 1)
            if self.b(0x031C) == 0:
                self.setb(0x031E, 0)
                self.setb(0x0328, 0xFE)
        if self.b(0x031F):
            return
        if self.air == 0:
            self.steer_air(steer)
            return
        self.facing = steer
        if self.terrain & 7 >= 5:
            self.steer_steep()
        else:
            self.steer_gentle()

    def steer_air(self, steer):
        spin = s8(self.b(0x0323))
        if spin == 0:
            r = self.rb(0x7CA0 + s8(self.b(0x025D)))
            if s16(2 * self.w(0x01C8)) >= r:
                self.setb(0x0323, 1)
                self.setb(0x0321, r if s16(self.w(0x01CA)) > 0 else -r)
            self.facing = steer
        elif spin == 1:
            r = s8(self.b(0x0321))
            self.setw(0x02F4, self.w(0x02F4) + r)
            self.setw(0x02F2, self.w(0x02F2) + 2 * s16(self.w(0x01CA)))
            angle = s16(self.w(0x02F6) + r)
            if angle < 0:
                angle += 288
            elif angle >= 288:
                angle -= 288
            self.setw(0x02F6, angle)
            self.facing = self.rb(0x6000 + ((angle & 0xFFFF) >> 2))
            if s16((self.w(0x02F4) - self.w(0x02F2)) ^ (r & 0xFFFF)) >= 0:
                self.setb(0x0323, 0)
        self.facing = self.facing & 15

    def steer_steep(self):
        if s8(self.b(0x0325)) < 0:
            self.reset_skater_state()
            d = s8(self.direction)
            v = self.speed
            if v < 0:
                a = -v
                self.speed = self.speed + self.rw(0x7C80 + 2 * s8(self.b(0x025F)))
                d ^= 8
            else:
                a = v
                push = s16(self.w(0x02FC))
                if v < push:
                    self.speed = v + (s16(push - v) >> 1)
            row = self.rw(0x7A08 + 2 * (s8(self.terrain) >> 3))
            ptr = self.rw(row + 2 * d)
            self.setw(0x02F8, ptr)
            if ptr == 0xFFFF:
                self.setb(0x0325, 127)
            else:
                q = 0 if a == 0 else 1408 // a
                rate = (q & 0xFF) or 1
                self.setb(0x0325, rate)
                self.setb(0x0326, rate)
        k = s8(self.b(0x0325))
        back = 8 if self.speed < 0 else 0
        if k == 127:
            pass
        elif k == 126:
            self.direction = self.fixed.get(0xFCD0 + ((self.terrain & 0x18) >> 3), 0) ^ back
            self.setb(0x0325, 127)
        else:
            self.setb(0x0326, self.b(0x0326) - k)
            while s8(self.b(0x0326)) <= 0:
                ptr = self.w(0x02F8)
                n = s8(self.rb(ptr))
                self.setw(0x02F8, ptr + 1)
                if n < 0:
                    self.setb(0x0325, 127)
                    break
                self.direction = self.rb(ptr + 1) ^ back
                self.setw(0x02F8, ptr + 2)
                self.setb(0x0326, n + self.b(0x0326))
        self.direction = self.direction & 15

    def steer_gentle(self):
        self.setb(0x0325, 0xFF)
        self.setb(0x0324, 0)
        g, s = self.fold(s8(self.facing) - s8(self.direction))
        if g > 4:
            self.speed = -self.speed
            self.direction = self.direction ^ 8
        if s16(self.w(0x01C8)) >= 4:
            self.setb(0x0321, self.b(0x01CB))
        if self.air == 2:
            if abs(self.speed) < 128:
                self.direction = self.facing
                ends = True
            else:
                ends = g == 0
            if ends:
                self.air = 1
                self.reset_skater_state()
                self.sounds.append(0x58)
                self.select_b(0x3C00)
                self.sounds.append('B')
        elif s16(self.w(0x01C8)) < 8:
            if self.direction_bit(self.facing):
                self.skater_phase10()
            else:
                c = (self.b(0x0322) + self.rb(0x7CC0 + s8(self.b(0x0331)))) & 0xFF
                self.setb(0x0322, c)
                if c & 0x80:
                    self.setb(0x0322, c & 0x7F)
                    self.direction = self.direction + s
        self.direction = self.direction & 15

    # stage 2: speed and height
    def speed_and_height(self):
        shoes = s8(self.b(0x025F))
        if self.phase == 5:
            p = s16(self.w(0x02E8))
            if 0 <= p <= 128:
                p += 256
            elif -128 <= p < 0:
                p -= 256
            self.speed = p
            self.select_b(0x1C00)
            self.rolling_sound()
            self.skater_take_off()
            self.phase = self.phase + 1
            self.select_b(0x2C00)
            self.setw(0x05B2, self.rb(0x7C70 + shoes))
        if self.air == 0:
            vz1 = s16(self.w(0x05B2) - self.w(0x02EE))
            if vz1 < -0x200 and self.b(0x0F59) != 3:
                vz1 = -0x200
            self.setw(0x05B2, vz1)
        else:
            if self.b(0x031F) == 0:
                self.ground_speed()
            self.skater_velocity()
            self.height_velocity()
        layer = 0x40 if self.b(0x032F) == 1 else 0xC0
        for slot in range(4):
            self.setb(0x0470 + slot, (self.b(0x0470 + slot) & 0x3F) | layer)

    def ground_speed(self):
        accel = s16(self.w(0x02EE))
        if self.b(0x0EA0) == 0:
            self.speed = self.speed + accel
        a = 0
        p = self.phase
        v = self.speed
        if p in (10, 11) and self.b(0x031E) == 0:
            a = -16 if v > 0 else 16
        elif v < 0 and p == 1 and self.b(0x07B2):
            a = 16
        else:
            if p == 2:
                self.phase = 3
                self.select_b(0x1C00)
                self.rolling_sound()
                self.select_b(0x2C00)
                self.sounds.append(0x52)
                if self.speed <= 0:
                    self.speed = KICK_SPEED
            if self.phase == 3:
                a = max(0, min(80, s16(self.w(0x02FC)) - self.speed))
        t = self.terrain & 7
        v = self.speed
        if v != 0:
            u = abs(v)
            board = s8(self.b(0x025C))
            tick = (self.w(0x01C4) & 15) == 0
            limit = s16(self.rw(0x7BE8 + 2 * (4 * t + board)))
            if u > limit and s16(accel ^ v) >= 0:
                if self.b(0x0F59) == 3:
                    g = 0 if v >= s16(self.rw(0x7C68 + 2 * board)) else s16(self.rw(0x7C38 + 2 * t))
                else:
                    g = s16(self.rw(0x7C28 + 2 * t)) if tick else 0
                f = max(0, abs(accel) - g)
            else:
                f = self.rb(0x7C64 + board) if tick else 0
            a += -f if v > 0 else f
        z = 128 if t == 0 else 0
        v = self.speed
        if v >= 0:
            v = s16(v + a)
            if v < z:
                v = 0
        else:
            v = s16(v + a)
            if v > -z:
                v = 0
        self.speed = v

    def height_velocity(self):
        t = self.terrain & 7
        if t:
            product = self.speed * s16(self.w(0x02E6))
            self.setb(0x07F8, product >> 8)
            self.setw(0x05B0, product >> 16)
        elif self.b(0x0EA0) == 0:
            self.setb(0x07F0, 0)
            self.setb(0x07F4, 0)
            self.setw(0x04F0, (self.w(0x04F0) + 8) & 0xFFF0)
            self.setw(0x0570, (self.w(0x0570) + 8) & 0xFFF0)
            level = s8(self.terrain) >> 3
            if self.speed == 0 or level == 15:
                self.setw(0x05B0, 0)
            else:
                self.setb(0x07F8, 0)
                ground = self.fixed.get(0xFCB0 + 2 * level, 0) | self.fixed.get(0xFCB1 + 2 * level, 0) << 8
                d = s16(ground - self.w(0x06B0))
                m = self.rb(0x7CD0 + self.b(0x0F59))
                self.setw(0x05B0, max(-m, min(m, d)))
        self.setw(0x05B2, self.w(0x05B0))
        self.setb(0x07F9, self.b(0x07F8))


def main():
    sk = Skater()
    cells = []
    out = []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == 'B':
            sk.rom_b[(int(f[1], 16), int(f[2], 16))] = int(f[3], 16)
        elif f[0] == 'F':
            sk.fixed[int(f[1], 16)] = int(f[2], 16)
        elif f[0] == 'C':
            cells = [(int(x.split(':')[0], 16), int(x.split(':')[1])) for x in f[1:]]
        elif f[0] == 'W':
            a, size, v = int(f[1], 16), int(f[2]), int(f[3], 16)
            (sk.setb if size == 1 else sk.setw)(a, v)
            if a == 0x01D4:
                sk.bank_b = v
        elif f[0] == 'FRAME':
            sk.sounds = []
            sk.steer()
            sk.speed_and_height()
            vals = ['%0*X' % (2 * s, sk.b(a) if s == 1 else sk.w(a)) for a, s in cells]
            snd = ['%02X' % x if isinstance(x, int) else x for x in sk.sounds]
            out.append(' '.join(vals) + ' |' + ''.join(' ' + x for x in snd))
    print('\n'.join(out))


if __name__ == '__main__':
    main()
