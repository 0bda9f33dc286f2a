#!/usr/bin/env python3
"""The skater on the ground frame by frame: the wall test, the launch and landing test, slope
physics (surface index, vectors, pulls, take-off factors, velocity), take-off and gravity,
the landing judgement (clean, wobbly, crash) and the wall bounce and glance.

Input file (one item a line):
  B bank addr value   a byte of a ROM page seen through window B (bank 0x2C00: physics page)
  F addr value        a byte of the fixed program
  C addr size         a cell to report after each frame
  W addr size value   a RAM write (before the frame it precedes)
  FRAME               runs one frame
Output: one line per frame, the reported cells in hex, then "|" and the sounds queued.

A frame is: the movement (below), then the wall test, the terrain test and the velocity.
The movement (the per-frame mover of the object table, played by the test):
  x0 and y0 (with their fraction bytes) += vx0, vy0 (with theirs);
  on the ground (skater_air non-zero): speed += the surface pull (vertical_accel), and the
  body's height = the ground point's;
  in the air: height0 (with fraction) += vz0 (with fraction); height1 += vz1;
  vz1 -= vertical_accel (gravity); and traced_height = 0, as the layer test leaves it.
Stand-ins of routines outside these: slope_height(code) = 0x1000 x (code & 7);
trace_cells: code 0x8000 (the wall reaches the body); project_speed: the speed kept;
next_random: 1; the landing scores and the hint counters: nothing.
"""
import sys

from model_words import Ram, s8, s16


PHYS = 0x2C00


class Ground(Ram):
    def __init__(self):
        super().__init__()
        self.rom_b = {}
        self.fixed = {}
        self.sounds = []

    def pb(self, a):  # physics page byte
        return self.rom_b.get((PHYS, a & 0xFFFF), 0)

    def pw(self, a):
        return self.pb(a) | self.pb(a + 1) << 8

    def fb(self, a):
        return self.fixed.get(a & 0xFFFF, 0)

    speed = property(lambda s: s16(s.w(0x01B4)), lambda s, v: s.setw(0x01B4, v))
    direction = property(lambda s: s8(s.b(0x031D)), lambda s, v: s.setb(0x031D, v))
    facing = property(lambda s: s.b(0x01F8), lambda s, v: s.setb(0x01F8, v))
    air = property(lambda s: s.b(0x01EA), lambda s, v: s.setb(0x01EA, v))
    code = property(lambda s: s8(s.b(0x0327)), lambda s, v: s.setb(0x0327, v))

    # the movement
    def move(self):
        for vel, frac_v, pos, frac_p in ((0x04F0, 0x07F0, 0x06F0, 0x07FC), (0x0570, 0x07F4, 0x0730, 0x0800)):
            p = (self.w(pos) << 8 | self.b(frac_p)) + (self.w(vel) << 8 | self.b(frac_v))
            self.setw(pos, p >> 8)
            self.setb(frac_p, p)
        g = s16(self.w(0x02EE))
        if self.air:
            self.speed = self.speed + g
            self.setw(0x06B2, self.w(0x06B0))
        else:
            p = (self.w(0x06B0) << 8 | self.b(0x0804)) + (self.w(0x05B0) << 8 | self.b(0x07F8))
            self.setw(0x06B0, p >> 8)
            self.setb(0x0804, p)
            self.setw(0x06B2, self.w(0x06B2) + self.w(0x05B2))
            self.setw(0x05B2, self.w(0x05B2) - g)
        self.setw(0x0222, 0)

    # slope physics
    def motion_params(self):
        d, t = self.direction, self.code
        kind = t & 7
        if kind == 0:
            i = d
        elif kind == 7:
            i = 0x220 + 2 * (t & 0x38) + d
        else:
            i = 16 * kind + s16(self.pw(0x79E8 + 2 * (t >> 3))) + d
        for k, table in enumerate((0x6048, 0x6588, 0x6AC8)):
            self.setw(0x02E2 + 2 * k, self.pw(table + 2 * i))
        if self.air:
            pull = s8(self.pb(0x7668 + i))
            if self.b(0x0F59) == 3 and pull < 0 and 0 < self.speed < s16(self.pw(0x7C68 + 2 * self.b(0x025C))):
                pull >>= 1
            self.setw(0x02EE, pull)
        elif kind == 7:
            self.setw(0x02EA, 0)
            self.setw(0x02EC, 0)
        else:
            f = self.pb(0x7008 + i)
            self.setw(0x02EA, f + 1 if f else 0)
            self.setw(0x02EC, self.pw(0x7228 + 2 * i))
        return i

    def velocity(self):
        v = self.speed
        for k, (vel, frac) in enumerate(((0x04F0, 0x07F0), (0x0570, 0x07F4))):
            p = v * s16(self.w(0x02E2 + 2 * k))
            self.setw(vel, p >> 16)
            self.setb(frac, p >> 8)
        c = self.b(0x0EA0)
        if c:
            s = c & 0x3F
            self.setw(0x04F0, self.w(0x04F0) + self.w(0x04F0 + 2 * s))
            self.setw(0x0570, self.w(0x0570) + self.w(0x0570 + 2 * s))
        a = abs(v)
        cls = s8(((2 * a) & 0xFFFF) >> 8)
        self.setb(0x0331, min(cls, 15))

    # parts and snapshots
    def reset_skater_state(self):
        for a in (0x01EB, 0x0330, 0x0771, 0x0791, 0x0772):
            self.setb(a, 0)
        self.setb(0x0320, 1)

    def snapshot(self):
        self.setw(0x0FA8, self.w(0x06B2))
        self.setw(0x0FAA, self.w(0x01B4))
        self.setw(0x0FAC, self.w(0x01C4))
        self.setw(0x0FAE, self.b(0x031D))
        self.setw(0x0FB2, 0)
        if not (self.b(0x0F59) == 4 and self.air):
            self.setb(0x01F2, 0)

    def direction_bit(self, a):
        n = 16 * a + self.direction
        return self.pb(0x7988 + (n >> 3)) & self.fb(0xFC74 + (n & 7))

    def wall_value(self, c):
        r = self.direction
        if self.speed < 0:
            r ^= 8
        return s8(self.pb(0x7908 + 2 * (c & 0x38) + r))

    # take-off and landing
    def take_off(self):
        self.air = 0
        if self.b(0x0F59) != 4:
            self.snapshot()
        if self.speed < 0:
            self.direction = self.direction ^ 8
            self.speed = -self.speed
        self.setw(0x02E8, self.w(0x01B4))
        self.motion_params()
        self.velocity()
        self.speed = (self.speed * self.w(0x02EA)) >> 8
        p = self.speed * s16(self.w(0x02EC))
        self.setw(0x05B0, p >> 16)
        self.setb(0x07F8, p >> 8)
        self.setb(0x0323, 0)
        self.setw(0x02F6, 2 * self.w(0x01C6))
        self.setw(0x02F4, 0)
        self.setw(0x02F2, 0)
        self.setw(0x02EE, 12)
        self.sounds.append(0x4A)

    def jump(self):
        if self.b(0x01EB) == 4:
            self.setw(0x01B4, self.w(0x02E8))
        self.reset_skater_state()
        self.setb(0x07B1, 3)
        self.setb(0x01EB, 8)
        self.setb(0x0330, 4)
        self.take_off()

    def land(self):
        self.reset_skater_state()
        self.setb(0x031F, 1)
        self.setw(0x02FA, self.pb(0x7CAC + self.b(0x025E)))
        if self.air == 2:
            self.air = 1
        self.setb(0x0325, 0xFF)
        for a in (0x02FC, 0x02FE, 0x01DC):
            self.setw(a, 0)
        if self.air == 0:
            self.speed = 352
            if s16(self.w(0x05B2)) > 0:
                self.setw(0x05B2, 0)
            self.motion_params()
            self.velocity()
        if self.speed < 0:
            self.speed = -self.speed
            self.direction = self.direction ^ 8
        v = self.speed
        limit = s16(self.pw(0x7C90 + 2 * self.b(0x025D)))
        if v < limit or self.code & 7:
            fall = -2 * s16(self.w(0x05B2))
            if self.b(0x0F59) == 3 and self.code & 7 >= 5 and v < fall:
                self.speed = fall
            else:
                self.speed = min(max(v, 384), 640)
            sound = 0x54
        else:
            self.speed = limit
            sound = s8(self.fb(0xFCF6 + 1))
        self.sounds.append(sound & 0xFF)
        self.facing = self.direction & 0xFF

    def phase10(self, sign):
        self.setw(0x02FC, 0)
        self.reset_skater_state()
        self.setb(0x01EB, 10)
        self.setb(0x0330, 10)
        self.setb(0x07B1, 0)
        self.setb(0x0791, 3)
        self.setb(0x0771, 3)
        self.air = 2
        self.setw(0x0FB0, self.w(0x01C4))
        self.sounds.append(0x57)

    def touch_down(self, t):
        for k in (1, 2, 3):
            for a in (0x06F0, 0x0730, 0x06B0):
                self.setw(a + 2 * k, self.w(a))
            for a in (0x07FC, 0x0800, 0x0804):
                self.setb(a + k, self.b(a))
        old = self.b(0x0327)
        self.setb(0x0327, t)
        self.air = 1
        if self.b(0x0330) == 64:
            self.reset_skater_state()
        if (t & 7) >= 5:
            self.direction = self.fb(0xFCD0 + ((s8(t) >> 3) & 3))
            self.setb(0x0325, 127)
        if self.b(0x0323) == 1:
            self.land()
            self.setb(0x0323, 0)
        elif self.b(0x031F) not in (1, 3):
            if self.direction_bit(self.facing) == 0:
                d0 = self.direction
                self.direction = self.facing
                self.motion_params()
                if self.b(0x031E):
                    self.deflect(d0)
                if self.b(0x0F59) != 3:
                    p, a = s16(self.w(0x02E8)), abs(self.speed)
                    if (t & 7 and a < p) or a > s16(self.pw(0x7BE8 + 2 * (4 * (t & 7) + self.b(0x025C)))):
                        self.speed = p if self.speed > 0 else -p
            else:
                self.motion_params()
                v = s16(self.w(0x05B2))
                h = 2 * self.b(0x025D)
                if self.speed < s16(self.pw(0x7C90 + h)) or v >= s16(self.pw(0x7C98 + h)) or self.b(0x0F59) == 3:
                    s = self.facing - self.direction
                    sign = -1 if s < 0 else 1
                    if abs(s) > 8:
                        sign = -sign
                    self.setw(0x0222, sign)
                    self.phase10(sign)
                else:
                    self.land()
        self.setb(0x0327, old)

    # walls
    def bounce(self, a):
        self.direction = self.direction ^ 8 if a == 63 else a
        self.speed = 352
        t = self.b(0x0327)
        self.setb(0x0327, 0)
        self.motion_params()
        self.velocity()
        self.setb(0x0327, t)
        self.motion_params()
        if s16(self.w(0x05B2)) > 0:
            self.setw(0x05B2, 0)
        self.setb(0x031E, 2)
        self.setb(0x031C, 6)

    def deflect(self, a):
        v = self.speed
        if a == 63:
            self.setb(0x031B, self.direction)
            self.speed = 352 if v < 0 else -352
        else:
            self.setb(0x031B, a)
            if v < 0:
                self.setb(0x031B, a ^ 8)
                if v > -352:
                    self.speed = -352
            elif v < 352:
                self.speed = 352
        if self.air == 2:
            if self.speed < 0:
                self.setb(0x031B, self.b(0x031B) ^ 8)
            self.land()
        if self.b(0x031F) == 1 and self.speed < 0:
            self.setb(0x031B, self.b(0x031B) ^ 8)
            self.speed = -self.speed
        self.setb(0x031E, 1)
        self.setb(0x031C, 8)

    def check_wall(self):
        if self.w(0x0222):
            return
        wall = lambda k: (self.w(0x0302 + 2 * k) & 7) == 7
        slot = -1
        if wall(1):
            slot = 1
        elif self.speed > 0:
            slot = 2 if wall(2) else -1
        elif wall(0):
            slot = 0
        self.setw(0x021C, slot)
        if slot < 0:
            return
        c = self.b(0x0302 + 2 * slot)
        self.setb(0x0329, c)
        if c == self.b(0x0328):
            return
        r3 = s8(c)
        hit = -1 if r3 == 55 else self.wall_value(r3)
        if hit < 0:
            assert r3 != 55 and s16(0x1000 * (self.w(0x0304) & 7)) * (1 if self.speed >= 0 else -1) <= 0
            return
        self.setw(0x021E, self.w(0x0308 + 2 * slot))
        self.setw(0x0220, self.w(0x030E + 2 * slot))
        self.setw(0x0218, self.w(0x0314 + 2 * slot))
        if self.air:
            if (self.code & 7) <= 4 or (self.code ^ r3) & 0x38:
                self.deflect(hit)
                self.setb(0x0328, c)
                return
            if slot != 1:
                return
            raise SystemExit("ride up: not modelled")
        assert not r3 & 0x40
        self.setw(0x0212, 0xFF00)
        self.bounce(hit)  # the trace says the wall reaches the body
        self.setb(0x0328, c)

    def check_terrain(self):
        r1 = self.w(0x0304)
        is_wall = (r1 & 7) == 7
        if self.air:
            r0 = s16(self.w(0x06B2) - self.w(0x06B0))
            if r0 <= 0 and self.code != s16(r1) and not is_wall:
                bend = s16(0x1000 * (r1 & 7))
                r0 = -bend if self.speed < 0 else bend
                if r0 > 0:
                    r0 = s16((self.speed >> 2) * s8(bend >> 8) - 0x1200)
            if r0 > 0:
                self.jump()
        else:
            vz1, vz0 = s16(self.w(0x05B2)), s16(self.w(0x05B0))
            if vz1 < vz0 and s16(vz1 + self.w(0x06B2) - self.w(0x06B0) - vz0) < 64:
                self.sounds += [71, 75]
                self.touch_down(r1 & 0xFF)
        old = self.code
        if old == s16(r1) or is_wall:
            return
        if (r1 & 0xFF) == self.b(0x032D):
            self.setb(0x032C, self.b(0x032C) - 1)
        else:
            self.setb(0x032C, 10)
        self.setb(0x032D, old)
        if (old & 7) == 7 and (r1 & 7) == 0:
            self.direction = self.fb(0xFCE0 + self.direction)
        self.setb(0x0327, r1)
        self.motion_params()
        if self.air:
            return
        p = self.speed * s16(self.w(0x02EC))
        self.setw(0x05B0, p >> 16)
        self.setb(0x07F8, p >> 8)


def main():
    g = Ground()
    cells = []
    out = []
    for line in open(sys.argv[1]):
        f = line.split()
        if not f:
            continue
        if f[0] == 'B':
            g.rom_b[(int(f[1], 16), int(f[2], 16))] = int(f[3], 16)
        elif f[0] == 'F':
            g.fixed[int(f[1], 16)] = int(f[2], 16)
        elif f[0] == 'C':
            cells.append((int(f[1], 16), int(f[2])))
        elif f[0] == 'W':
            a, n, v = int(f[1], 16), int(f[2]), int(f[3], 16)
            (g.setb if n == 1 else g.setw)(a, v)
        elif f[0] == 'FRAME':
            g.sounds = []
            g.move()
            g.check_wall()
            g.check_terrain()
            g.velocity()
            vals = ' '.join('%0*X' % (2 * n, g.b(a) if n == 1 else g.w(a)) for a, n in cells)
            out.append(vals + ' |' + ''.join(' %X' % s for s in g.sounds))
    print('\n'.join(out))


main()
