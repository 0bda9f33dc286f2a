// Raw DEFLATE decoder (RFC 1951) and CRC-32 for the ZIP archives of the ROM folder.
//
// Huffman codes of up to 10 bits are looked up in a table indexed by the next 10 input bits;
// longer codes, unmatched bits and the last bytes of the input walk the canonical count/symbol
// table one bit at a time, which decides exactly as the table does wherever both apply. Input
// comes through a 64-bit bit buffer; output goes through a pointer into a buffer kept 8 bytes
// longer than needed, checked once per literal or match, or not at all while the input and
// the room last for a whole symbol (the fast loop of a block, whose table also holds each
// symbol's literal or length). Stricter or more lenient than the common reading of the format:
// - the code-length code must be complete;
// - a literal/length or distance code with a single used symbol is accepted at any length;
// - a back reference may reach any byte produced so far in this call.
#include "board/romzip.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr int MAX_BITS = 15;     // longest code
constexpr int MAX_LCODES = 286;  // literal/length codes a dynamic block may declare
constexpr int MAX_DCODES = 30;   // distance codes a dynamic block may declare
constexpr int FIX_LCODES = 288;  // literal/length codes of the fixed code

// A canonical Huffman code: how many codes each length has, and the symbols in code order
// (shorter codes first, equal lengths by ascending symbol).
constexpr int TABLE_BITS = 10;

struct Huffman {
    u16 count[MAX_BITS + 1];  // entry 0 counts the symbols without a code
    u16 symbol[FIX_LCODES];
    // By the next TABLE_BITS input bits: symbol << 4 | code length for a code of up to
    // TABLE_BITS bits, 0 when the code is longer or the bits match none.
    u16 table[1 << TABLE_BITS];
};

// Builds `h` from one code length per symbol. Returns 0 for a complete code (or one with no
// codes at all), a positive number for an incomplete code, a negative one when over-subscribed.
int build(Huffman& h, u16 const* length, int n) {
    // Cleared first: a code with no codes at all matches nothing through the table either.
    std::memset(h.table, 0, sizeof h.table);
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

    // Canonical codes in symbol[] order; the first code bit is the first input bit, so a code
    // of length len fills every index whose low len bits are its bits reversed.
    int code = 0, index = 0;
    for (int len = 1; len <= TABLE_BITS; ++len) {
        for (int i = 0; i < h.count[len]; ++i, ++code, ++index) {
            int reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
            for (int fill = reversed; fill < (1 << TABLE_BITS); fill += 1 << len)
                h.table[fill] = static_cast<u16>(h.symbol[index] << 4 | len);
        }
        code <<= 1;
    }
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

// A literal/length code's table with what each symbol means, for the block's fast loop:
//   bits 0-3 code length, 0 when the general path decides (no entry, end of block, 286-287)
//   bit 4    a length (else a literal)
//   bits 8-15 the literal, or the length's extra bits; bits 16-24 the length's base
struct LitLen {
    u32 entry[1 << TABLE_BITS];

    void fill(Huffman const& h) {
        for (int i = 0; i < (1 << TABLE_BITS); ++i) {
            u32 e = h.table[i], len = e & 15, sym = e >> 4;
            if (!len || sym == 256 || sym > 285)
                entry[i] = 0;
            else if (sym < 256)
                entry[i] = len | sym << 8;
            else
                entry[i] = len | 0x10 | u32(LEXT[sym - 257]) << 8 | u32(LENS[sym - 257]) << 16;
        }
    }
};

struct Inflater {
    u8 const* in;
    size_t in_size;
    size_t pos;           // next byte not yet taken into the bit buffer
    u64 bit_buffer;       // next bit in bit 0; nothing above bit_count
    int bit_count;
    bool failed;          // input ran out, or no code matched within 15 bits
    std::vector<u8>* out;
    size_t limit;         // output longer than this fails
    size_t n;             // bytes produced; out is longer, and cut to n at the end
    u8* base;             // out's bytes
    size_t capacity;      // out's size

    // Tops the bit buffer up to at least 57 bits, or with every byte left.
    void refill() {
        if (in_size - pos >= 8) {
            u64 word;
            std::memcpy(&word, in + pos, 8);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
            bit_buffer |= word << bit_count;
            pos += static_cast<size_t>((63 - bit_count) >> 3);
            bit_count |= 56;
            return;
        }
        while (bit_count <= 56 && pos < in_size) {
            bit_buffer |= static_cast<u64>(in[pos++]) << bit_count;
            bit_count += 8;
        }
    }

    // Takes `need` bits (at most 16), LSB first. Past the last input byte sets `failed`.
    u32 bits(int need) {
        if (bit_count < need) {
            refill();
            if (bit_count < need) {
                failed = true;
                return 0;
            }
        }
        u32 value = static_cast<u32>(bit_buffer & ((1u << need) - 1));
        bit_buffer >>= need;
        bit_count -= need;
        return value;
    }

    // Room for `len` more bytes and 8 of slack after them.
    void reserve(size_t len) {
        if (n + len + 8 <= capacity) return;
        out->resize(std::max(capacity * 2, n + len + 8 + 4096));
        base = out->data();
        capacity = out->size();
    }

    // Next symbol of code `h`, or -1 (with `failed` set) when none matches or input ran out.
    [[gnu::always_inline]] int decode(Huffman const& h) {
        if (bit_count < MAX_BITS) refill();
        if (bit_count >= MAX_BITS) {
            u16 e = h.table[bit_buffer & ((1u << TABLE_BITS) - 1)];
            if (e) {
                bit_buffer >>= e & 15;
                bit_count -= e & 15;
                return e >> 4;
            }
        }
        return walk(h);
    }

    // The code bit by bit: codes past the table, bits that match no code, the input's end.
    [[gnu::noinline]] int walk(Huffman const& h) {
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

    // Appends `len` bytes from `src`, or as many as take the output one past `limit`; false
    // in that case.
    bool put(u8 const* src, size_t len) {
        bool over = len > limit - std::min(limit, n) || n > limit;
        if (over) len = limit + 1 - n;
        reserve(len);
        std::memcpy(base + n, src, len);
        n += len;
        return !over;
    }

    bool stored() {
        // Whole bytes still in the bit buffer go back to the input.
        pos -= static_cast<size_t>(bit_count >> 3);
        bit_buffer = 0;
        bit_count = 0;
        if (in_size - pos < 4) return false;
        u32 len = in[pos] | (in[pos + 1] << 8);
        u32 nlen = in[pos + 2] | (in[pos + 3] << 8);
        if (len != (nlen ^ 0xFFFF)) return false;
        pos += 4;
        if (in_size - pos < len) return false;
        if (!put(in + pos, len)) return false;
        pos += len;
        return true;
    }

    // The distance of a match of `len` bytes and its copy; false on a bad distance or when
    // the output passes `limit`.
    [[gnu::always_inline]] bool match(size_t len, Huffman const& distcode) {
        int dsym = decode(distcode);
        if (dsym < 0) return false;
        if (dsym >= 30) return false;
        size_t dist = DISTS[dsym] + bits(DEXT[dsym]);
        if (failed) return false;
        if (dist > n) return false;
        bool over = len > limit - std::min(limit, n) || n > limit;
        if (over) len = limit + 1 - n;
        reserve(len);
        // Byte order as a byte-by-byte copy: a distance below 8 repeats what it copies.
        u8* dst = base + n;
        u8 const* src = dst - dist;
        if (dist >= 8) {
            for (size_t i = 0; i < len; i += 8) std::memcpy(dst + i, src + i, 8);
        } else {
            for (size_t i = 0; i < len; ++i) dst[i] = src[i];
        }
        n += len;
        return !over;
    }

    // Decodes one compressed block's symbols up to its end-of-block code. While 8 input bytes
    // remain, one refill serves a whole symbol with its distance and their extra bits (at most
    // 48 bits), and while the output has room and limit for the longest match, a literal or
    // match needs no check: those run in a loop of their own, leaving all else to the general
    // path, one symbol at a time.
    bool codes(Huffman const& lencode, Huffman const& distcode, LitLen const& fast) {
        constexpr size_t LONGEST = 258;
        for (;;) {
            while (in_size - pos >= 8 && capacity - n >= LONGEST + 8 && n + LONGEST <= limit) {
                refill();
                u32 e = fast.entry[bit_buffer & ((1u << TABLE_BITS) - 1)];
                int used = static_cast<int>(e & 15);
                if (!used) break;
                bit_buffer >>= used;
                bit_count -= used;
                if (!(e & 0x10)) {
                    base[n++] = static_cast<u8>(e >> 8);
                    continue;
                }
                size_t len = (e >> 16) + bits(static_cast<int>((e >> 8) & 15));
                if (!match(len, distcode)) return false;
            }
            int sym = decode(lencode);
            if (sym < 0) return false;
            if (sym < 256) {
                if (n >= limit) {
                    u8 b = static_cast<u8>(sym);
                    return put(&b, 1);
                }
                reserve(1);
                base[n++] = static_cast<u8>(sym);
                continue;
            }
            if (sym == 256) return true;
            sym -= 257;
            if (sym >= 29) return false;  // 286 and 287
            size_t len = LENS[sym] + bits(LEXT[sym]);
            if (!match(len, distcode)) return false;
        }
    }

    // The fixed code's two tables, built on first use and kept.
    struct Fixed {
        Huffman lencode, distcode;
        LitLen fast;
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
            fast.fill(lencode);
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
        LitLen fast;
        fast.fill(lencode);
        return codes(lencode, distcode, fast);
    }
};

// The reflected CRC-32 table of polynomial 0xEDB88320.
constexpr std::array<u32, 256> CRC_TABLE = [] {
    std::array<u32, 256> t{};
    for (u32 n = 0; n < 256; ++n) {
        u32 c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}();

}  // namespace

u32 rom_crc32(u8 const* data, size_t len, u32 crc) {
    crc ^= 0xFFFFFFFFu;
    for (size_t i = 0; i < len; ++i) crc = (crc >> 8) ^ CRC_TABLE[(crc ^ data[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

bool inflate_raw(u8 const* data, size_t len, std::vector<u8>& out, size_t expected, size_t limit, size_t* used) {
    out.clear();
    out.resize(std::min({expected, limit, size_t(16) << 20}) + 8);  // grows as needed
    Inflater s{data, len, 0, 0, 0, false, &out, limit, 0, out.data(), out.size()};
    auto run = [&] {
        u32 last;
        do {
            last = s.bits(1);
            u32 type = s.bits(2);
            if (s.failed) return false;
            bool ok;
            switch (type) {
            case 0: ok = s.stored(); break;
            case 1: ok = s.codes(Inflater::fixed().lencode, Inflater::fixed().distcode, Inflater::fixed().fast); break;
            case 2: ok = s.dynamic(); break;
            default: ok = false; break;
            }
            if (!ok) return false;
        } while (!last);
        return !s.failed;
    };
    bool ok = run();
    out.resize(s.n);
    // Whole bytes still in the bit buffer were read ahead, not taken.
    if (used) *used = s.pos - static_cast<size_t>(s.bit_count >> 3);
    return ok;
}
