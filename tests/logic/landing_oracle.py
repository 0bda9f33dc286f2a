"""Landing score model: reads the tables and the cases the test wrote, prints for each case the
result shown, the points awarded and the variables the landing changes."""
import sys


def s8(v):
    v &= 0xFF
    return v - 256 if v & 0x80 else v


def s16(v):
    v &= 0xFFFF
    return v - 65536 if v & 0x8000 else v


def score(t, points, c):
    tb = lambda a: t[a - 0x4500]
    level = c['level']
    out = {'obj': 'none', 'score': 'none', 'pp': c['pp'], 'rf': 0, 'mom': c['mom'],
           'refill': c['refill'], 'lm': c['lm'], 'lf': c['lf'], 'tf': c['tf'],
           'cnt': list(c['cnt'])}
    if level == 4 and c['lf'] != 0:
        return out
    out['lf'] = 1
    lm = out['lm'] = (c['lm'] + 1) & 0xFF
    q = min((abs(s16(c['rot'])) + 36) // 72, 15)
    r3 = q
    a = s16(c['frame'] - c['tframe'])
    if a > 56:
        r3 = -1
    elif a > 40:
        r3 += 16
    u = min(s16(a + 4) >> 3, 15)
    r2 = s8(s16(c['theight'] - c['oheight']) >> 8) >> 1
    r1 = 0
    if s16(c['speed']) < 0 and level == 2:
        r1 = 1
    if s16(c['tspeed']) < 0:
        r1 += tb(0x451C + level)
    hz = s16(c['hz'])
    cnt = out['cnt']
    if c['sstate'] == 1 or c['tile'] in (18, 11, 19):
        result = -1
    else:
        h = q >> 1
        step = c['step']
        if level == 4:
            cl = 0 if r2 <= 12 else 8 if r2 <= 20 else 16
            r1 += tb(0x4521 + cl + h)
            x = tb(0x4539 + 2 * cl + u)
            if lm == tb(0x4570 + step):
                x *= 2
            r1 += x
            if hz != 0:
                r1 += 2
            if r1 >= 15 and lm != tb(0x4570 + step):
                r1 = 14
            if ((c['tdir'] ^ c['facing']) & 7) == 0:
                r1 += 2
            if c['tile'] == 15:
                r1 += 4
                out['tf'] = 60
            result = s8(tb(0x4584 + r1))
        else:
            x = tb(0x45A1 + u)
            if level == 2:
                x >>= 1
            r1 += x + tb(0x4599 + h)
            if c['air'] == 2:
                r1 += 2
            b = tb(0x45B1 + min(s16(hz + 4) >> 3, 15))
            if c['fix']:
                r1 += b
            if level != 2:
                r1 += tb(0x45C1 + min(abs(r2), 15))
            r1 += c['mom'] >> 3
            mom = (c['mom'] + r1) & 0xFF
            out['mom'] = min(mom, 128)
            if c['fix'] and r1 > 39:
                r1 = 39
            if r3 == -1:
                for k in range(32):
                    cnt[k] = min(cnt[k] + 2, 3)
                r = 40 if c['terrain'] == 24 else 0
                result = s8(tb(0x45D1 + r1 + r))
            else:
                k = cnt[r3]
                if k == 0:
                    result = -1
                elif hz >= 5:
                    result = s8(tb(0x45D1 + r1))
                else:
                    r = 80 if k <= 1 else 0 if k == 3 else 40
                    if c['terrain'] == 24 and r < 80:
                        r += 40
                    result = s8(tb(0x45D1 + r1 + r))
                    if k == 3 and result >= 0:
                        out['refill'] = (out['refill'] - 1) & 0xFF
                        if out['refill'] == 0:
                            for j in range(32):
                                cnt[j] = 3
                            out['refill'] = tb(0x4649 + c['pstep'])
                    cnt[r3] = (cnt[r3] - 1) & 0xFF
    out['obj'] = result
    shown = -1 if level == 7 or result < 0 else min(result, 9)
    if shown >= 0:
        p = points[shown]
        if level > 2:
            out['pp'] = (c['pp'] + p) & 0xFFFF
            out['rf'] = 4
        else:
            out['score'] = p
    return out


def main():
    lines = open(sys.argv[1]).read().split('\n')
    head = lines[0].split()
    t = bytes.fromhex(head[1])
    points = [int(w, 16) for w in head[2:]]
    for line in lines[1:]:
        if not line:
            continue
        c = {}
        for kv in line.split():
            k, v = kv.split('=')
            c[k] = bytes.fromhex(v) if k == 'cnt' else int(v)
        try:
            o = score(t, points, c)
        except IndexError:
            sys.exit('table index out of range: ' + line)
        print('obj=%s score=%s pp=%d rf=%d mom=%d refill=%d lm=%d lf=%d tf=%d cnt=%s' % (
            o['obj'], o['score'], o['pp'], o['rf'], o['mom'], o['refill'], o['lm'], o['lf'],
            o['tf'], bytes(o['cnt']).hex()))


main()
