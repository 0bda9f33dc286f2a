"""An independent copy of the extras' patch tables. For one extra, prints the image fixture a
synthetic ROM needs ("R offset word" raw words to place) and every checked change in the order
the game records it: "W address offset expected value" for words (frame words expect the
fixture frame 0x0123), then "B address offset expected value" for bytes. Numbers in hex."""
import sys

FRAME = 0x0123


def bank_offset(bank):
    return {0x0000: 0x28000, 0x0400: 0x20000, 0x0800: 0x18000, 0x0C00: 0x10000, 0x2C00: 0x14000}[bank]


def offset(address, bank_b=0x0400, bank_a=0x0000):
    if address >= 0x8000:
        return address
    if address >= 0x6000:
        return bank_offset(bank_b) + address - 0x6000
    return bank_offset(bank_a) + address - 0x4000


words, bytes_, raw = [], [], []


def put(a, exp, val, bank_b=0x0400):
    words.append((a, offset(a, bank_b), exp, val))


def frame(a, val):
    words.append((a, offset(a), FRAME, val))


def put_byte(a, exp, val):
    bytes_.append((a, offset(a), exp, val))


def point_flags():
    for k in range(11):
        lst = 0x57C6 + 0x18 * k
        put(0x600C + 2 * k, lst, lst)
        f = 0x3474 if k == 0 else 0x2650 + 11 * k
        for j in range(11):
            frame(lst + 2 * j, f)
        put_byte(0x6480 + k, 0xC0, 0x80)
        if k >= 1:
            put_byte(0x5CDE + k, 0x02, 0x03)
    frame(0x57BE, 0)
    frame(0x57C0, 0)


def cut_cast():
    put(0x603E, 0x5EEC, 0x5EEC)
    put(0x5FE0, 0x5F1C, 0x5F1C)
    P, Q = [0x31BA, 0x31CE, 0x31E2, 0x31F8], [0x31C4, 0x31D8, 0x31ED, 0x3202]
    for start, vals in [(0x547C, Q), (0x5486, P), (0x5490, Q), (0x549A, P), (0x54A4, Q), (0x54AE, P)]:
        for i, v in enumerate(vals):
            frame(start + 2 * i, v)
    for a, v in [(0x54B8, 0x31BA), (0x54BC, 0x31C4), (0x54C0, 0x31C4), (0x54C8, 0x3154), (0x54CC, 0x31BA),
                 (0x54D0, 0x314A), (0x54D4, 0x31C4), (0x54E8, 0x3209)]:
        frame(a, v)
    P2, Q2 = [0x323A, 0x3250, 0x3266, 0x327C], [0x3245, 0x325B, 0x3271, 0x3283]
    for start, vals in [(0x55C2, Q2), (0x55CC, P2), (0x55D6, P2), (0x55E0, Q2)]:
        for i, v in enumerate(vals):
            frame(start + 2 * i, v)
    for addrs, v in [([0x55EA, 0x55EE], 0x3245), ([0x55F2, 0x55F6, 0x55FA, 0x55FE], 0x323A),
                     ([0x5602, 0x5606], 0x3245), ([0x560E], 0x322F), ([0x5612, 0x5616, 0x561A], 0x3224),
                     ([0x561E, 0x5622], 0x322F), ([0x5636, 0x5638], 0x3224), ([0x563A, 0x563C], 0x322F)]:
        for a in addrs:
            frame(a, v)
    put_byte(0x646A, 0x20, 0x10)


def fix_roller():
    # Seven stage lists: two share one list, one holds the skater with another cell word, one
    # runs its whole 0x100 bytes without an end mark, the rest are empty.
    lists = [0x4800, 0x4800, 0x4900, 0x4A00, 0x4B00, 0x4B00, 0x4B00]
    entries = {0x4800: [(0x0010, 0x0100), (0x0033, 0x02E1), (0xFFFF, 0)],
               0x4900: [(0x0033, 0x0200), (0x0011, 0x02E1), (0x0033, 0x02E1), (0xFFFF, 0)],
               0x4A00: [(0x0012, 0x0300)] * 63 + [(0x0033, 0x02E1)],
               0x4B00: [(0xFFFF, 0)]}
    for i, a in enumerate(lists):
        raw.append((offset(0x6BA0 + 2 * i), a))
    for a, es in entries.items():
        for n, (t, c) in enumerate(es):
            raw.append((offset(a + 4 * n), t))
            raw.append((offset(a + 4 * n + 2), c))
    for a in [0x4800 + 4, 0x4900 + 8, 0x4A00 + 4 * 63]:
        put(a + 2, 0x02E1, 0x02E5)


def fix_dir3():
    put(0x604E, 0x1BB0, 0x1C7C, 0x2C00)
    put(0x658E, 0x2609, 0x25E4, 0x2C00)


def fix_helmet():
    put(0x4370, 0x0761, 0x0761)
    put(0x4374, 0x0770, 0x0770)
    put(0x4992, 0x1A21, 0x1A21)
    put(0x498E, 0x1A17, 0x1A21)


[point_flags, cut_cast, fix_roller, fix_dir3, fix_helmet][int(sys.argv[1])]()
for o, w in raw:
    print("R %x %x" % (o, w))
for a, o, e, v in words:
    print("W %x %x %x %x" % (a, o, e, v))
for a, o, e, v in bytes_:
    print("B %x %x %x %x" % (a, o, e, v))
