// The raw DEFLATE decoder one bit and one byte at a time: the oracle of inflate_raw.
#include "reference_inflate.h"

#include <array>

namespace {

constexpr int MAX_BITS = 15;     // longest code
constexpr int MAX_LCODES = 286;  // literal/length codes a dynamic block may declare
constexpr int MAX_DCODES = 30;   // distance codes a dynamic block may declare
constexpr int FIX_LCODES = 288;  // literal/length codes of the fixed code

// A canonical Huffman code: how many codes each length has, and the symbols in code order
// (shorter codes first, equal lengths by ascending symbol).
struct Huffman {
    u16 count[MAX_BITS + 1];  // entry 0 counts the symbols without a code
    u16 symbol[FIX_LCODES];
};

// Builds `h` from one code length per symbol. Returns 0 for a complete code (or one with no
// codes at all), a positive number for an incomplete code, a negative one when over-subscribed.
int build(Huffman& h, u16 const* length, int n) {
    for (u16& c : h.count) c = 0;
    for (int sym = 0; sym < n; ++sym) h.count[length[sym]]++;
    if (h.count[0] == n) return 0;

    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        left = 2 * left - h.count[len];
        if (left < 0) return left;
    }

    u16 offs[MAX_BITS + 1];
    offs[1] = 0;
    for (int len = 1; len < MAX_BITS; ++len) offs[len + 1] = static_cast<u16>(offs[len] + h.count[len]);
    for (int sym = 0; sym < n; ++sym)
        if (length[sym] != 0) h.symbol[offs[length[sym]]++] = static_cast<u16>(sym);
    return left;
}

// Length symbols 257..285: base length and extra bits; distance symbols 0..29 likewise.
constexpr u16 LENS[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr u8 LEXT[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr u16 DISTS[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr u8 DEXT[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which a dynamic block lists the code-length code's lengths.
constexpr u8 ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Inflater {
    u8 const* in;
    size_t in_size;
    size_t pos;           // next byte not yet taken into the bit buffer
    u32 bit_buffer;       // next bit in bit 0
    int bit_count;
    bool failed;          // input ran out, or no code matched within 15 bits
    std::vector<u8>* out;
    size_t limit;         // output longer than this fails

    // Takes `need` bits (at most 16), LSB first. Past the last input byte sets `failed`.
    u32 bits(int need) {
        while (bit_count < need) {
            if (pos == in_size) {
                failed = true;
                return 0;
            }
            bit_buffer |= static_cast<u32>(in[pos++]) << bit_count;
            bit_count += 8;
        }
        u32 value = bit_buffer & ((1u << need) - 1);
        bit_buffer >>= need;
        bit_count -= need;
        return value;
    }

    // Appends one byte; false once the output has passed `limit`.
    bool put(u8 b) {
        out->push_back(b);
        return out->size() <= limit;
    }

    // Next symbol of code `h`, or -1 (with `failed` set) when none matches or input ran out.
    int decode(Huffman const& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            code |= static_cast<int>(bits(1));
            if (failed) return -1;
            int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first = 2 * (first + count);
            code <<= 1;
        }
        failed = true;
        return -1;
    }

    bool stored() {
        bit_buffer = 0;
        bit_count = 0;
        if (in_size - pos < 4) return false;
        u32 len = in[pos] | (in[pos + 1] << 8);
        u32 nlen = in[pos + 2] | (in[pos + 3] << 8);
        if (len != (nlen ^ 0xFFFF)) return false;
        pos += 4;
        if (in_size - pos < len) return false;
        for (u32 i = 0; i < len; ++i)
            if (!put(in[pos + i])) return false;
        pos += len;
        return true;
    }

    // Decodes one compressed block's symbols up to its end-of-block code.
    bool codes(Huffman const& lencode, Huffman const& distcode) {
        std::vector<u8>& o = *out;
        for (;;) {
            int sym = decode(lencode);
            if (sym < 0) return false;
            if (sym < 256) {
                if (!put(static_cast<u8>(sym))) return false;
                continue;
            }
            if (sym == 256) return true;
            sym -= 257;
            if (sym >= 29) return false;  // 286 and 287
            size_t len = LENS[sym] + bits(LEXT[sym]);
            int dsym = decode(distcode);
            if (dsym < 0) return false;
            if (dsym >= 30) return false;
            size_t dist = DISTS[dsym] + bits(DEXT[dsym]);
            if (failed) return false;
            if (dist > o.size()) return false;
            for (size_t i = 0; i < len; ++i)
                if (!put(o[o.size() - dist])) return false;
        }
    }

    // The fixed code's two tables, built on first use and kept.
    struct Fixed {
        Huffman lencode, distcode;
        Fixed() {
            u16 lengths[FIX_LCODES];
            int sym = 0;
            for (; sym < 144; ++sym) lengths[sym] = 8;
            for (; sym < 256; ++sym) lengths[sym] = 9;
            for (; sym < 280; ++sym) lengths[sym] = 7;
            for (; sym < FIX_LCODES; ++sym) lengths[sym] = 8;
            build(lencode, lengths, FIX_LCODES);
            // 30 codes of 5 bits: distance codes 30 and 31 match no symbol.
            for (sym = 0; sym < MAX_DCODES; ++sym) lengths[sym] = 5;
            build(distcode, lengths, MAX_DCODES);
        }
    };
    static Fixed const& fixed() {
        static Fixed const tables;
        return tables;
    }

    bool dynamic() {
        int nlen = static_cast<int>(bits(5)) + 257;
        int ndist = static_cast<int>(bits(5)) + 1;
        int ncode = static_cast<int>(bits(4)) + 4;
        if (failed || nlen > MAX_LCODES || ndist > MAX_DCODES) return false;

        u16 lengths[MAX_LCODES + MAX_DCODES] = {};
        for (int i = 0; i < ncode; ++i) lengths[ORDER[i]] = static_cast<u16>(bits(3));
        if (failed) return false;
        Huffman lencode, distcode;
        if (build(lencode, lengths, 19) != 0) return false;

        int index = 0;
        while (index < nlen + ndist) {
            int sym = decode(lencode);
            if (sym < 0) return false;
            if (sym < 16) {
                lengths[index++] = static_cast<u16>(sym);
                continue;
            }
            u16 len = 0;
            int repeat;
            if (sym == 16) {
                if (index == 0) return false;
                len = lengths[index - 1];
                repeat = 3 + static_cast<int>(bits(2));
            } else if (sym == 17) {
                repeat = 3 + static_cast<int>(bits(3));
            } else {
                repeat = 11 + static_cast<int>(bits(7));
            }
            if (failed || index + repeat > nlen + ndist) return false;
            while (repeat--) lengths[index++] = len;
        }
        if (lengths[256] == 0) return false;

        int left = build(lencode, lengths, nlen);
        if (left < 0 || (left > 0 && nlen - lencode.count[0] != 1)) return false;
        left = build(distcode, lengths + nlen, ndist);
        if (left < 0 || (left > 0 && ndist - distcode.count[0] != 1)) return false;
        return codes(lencode, distcode);
    }
};

}  // namespace

namespace reference {

bool inflate_raw(u8 const* data, size_t len, std::vector<u8>& out, size_t expected, size_t limit) {
    out.clear();
    out.reserve(expected < limit ? expected : limit);
    Inflater s{data, len, 0, 0, 0, false, &out, limit};
    u32 last;
    do {
        last = s.bits(1);
        u32 type = s.bits(2);
        if (s.failed) return false;
        bool ok;
        switch (type) {
        case 0: ok = s.stored(); break;
        case 1: ok = s.codes(Inflater::fixed().lencode, Inflater::fixed().distcode); break;
        case 2: ok = s.dynamic(); break;
        default: ok = false; break;
        }
        if (!ok) return false;
    } while (!last);
    return !s.failed;
}

}  // namespace reference
