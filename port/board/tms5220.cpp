#include "board/tms5220.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int ENERGY_TABLE[16] = {0, 1, 2, 3, 4, 6, 8, 11, 16, 23, 33, 47, 63, 85, 114, 0};

constexpr int PITCH_TABLE[64] = {
    0,  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,  30,  31,  32,  33,  34,  35,
    36, 37, 38, 39, 40, 41, 42, 44, 46, 48, 50, 52, 53, 56, 58, 60,  62,  65,  68,  70,  72,  76,
    78, 80, 84, 86, 91, 94, 98, 101, 105, 109, 114, 118, 122, 127, 132, 137, 142, 148, 153, 159};

constexpr int CHIRP_TABLE[52] = {0,  3,  15, 40, 76, 108, 113, 80, 37, 38, 76, 68, 26,
                                 50, 59, 19, 55, 26, 37,  31,  29};

constexpr int K_BITS[10] = {5, 5, 4, 4, 4, 4, 4, 3, 3, 3};

constexpr int K_TABLE[10][32] = {
    {-501, -498, -497, -495, -493, -491, -488, -482, -478, -474, -469, -464, -459, -452, -445, -437,
     -412, -380, -339, -288, -227, -158, -81,  -1,   80,   157,  226,  287,  337,  379,  411,  436},
    {-328, -303, -274, -244, -211, -175, -138, -99, -59, -18, 24,  64,  105, 143, 180, 215,
     248,  278,  306,  331,  354,  374,  392,  408, 422, 435, 445, 455, 463, 470, 476, 506},
    {-441, -387, -333, -279, -225, -171, -117, -63, -9, 45, 98, 152, 206, 260, 314, 368},
    {-328, -273, -217, -161, -106, -50, 5, 61, 116, 172, 228, 283, 339, 394, 450, 506},
    {-328, -282, -235, -189, -142, -96, -50, -3, 43, 90, 136, 182, 229, 275, 322, 368},
    {-256, -212, -168, -123, -79, -35, 10, 54, 98, 143, 187, 232, 276, 320, 365, 409},
    {-308, -260, -212, -164, -117, -69, -21, 27, 75, 122, 170, 218, 266, 314, 361, 409},
    {-256, -161, -66, 29, 124, 219, 314, 409},
    {-256, -176, -96, -15, 65, 146, 226, 307},
    {-205, -132, -59, 14, 87, 160, 234, 307},
};

constexpr int INTERP_COEFF[8] = {0, 3, 3, 3, 2, 2, 1, 1};
constexpr int RELOAD_TABLE[4] = {0, 2, 4, 6};

constexpr int NO_COMMAND = 0xFF;
constexpr int STROBE_ACTIVE = 2;
constexpr int READY_DELAY = 16;  // chip clocks from the strobe to the byte being taken
constexpr int CLOCKS_PER_SAMPLE = 80;

int wrap10(int v) { return ((v + 512) & 1023) - 512; }
int wrap15(int v) { return ((v + 16384) & 32767) - 16384; }

constexpr double UNITS = 0x1p54;
constexpr u64 ONE = u64(1) << 54;

// Chip clocks in bulk for a ratio from 1/3 up to 2/5 whose units are 2 past a multiple of 4
// (the board's speech clock of 625 kHz; that of 833 kHz lies above). With B = A / 4 and
// R = 4 rho + 2, a clock takes 3 cycles, or 2 and then one of 3: a clock of 2 adds 2 rho + 1
// exactly and flips the parity of B, a clock of 3 rounds its tie to the even B of the two,
// which comes to + 3 rho + 2 - p after a clock of 3 and + 3 rho + 1 + p after one of 2
// (p = rho & 1), less N = 2^52 each. Seen after each clock of 3, B (then even) runs round an
// exact rotation: from b0, on a circle of length L, by alpha a step, a step that wraps being
// the pair of 2 and 3 cycles.
struct Rotation {
    s64 b0 = 0, length = 0, alpha = 0;
    bool usable = false;

    explicit Rotation(u64 R) {
        constexpr s64 N = s64(1) << 52;
        if (R % 4 != 2 || 3 * R < ONE || 5 * R >= 2 * ONE) return;
        s64 rho = s64(R / 4), p = rho & 1;
        alpha = 3 * rho + 2 - p - N;
        length = N - 2 * rho - 2 * p;
        b0 = 3 * rho + 1 + p - N;
        usable = alpha > 0 && alpha < length;
    }
    // A lies on the rotation: just after a clock of 3 cycles or in the same state.
    bool holds(u64 A) const { return usable && A % 8 == 0 && s64(A / 4) >= b0 && s64(A / 4) < b0 + length; }
    // Steps k from position x: the wraps among them.
    s64 wraps(s64 x, s64 k) const { return s64((__int128(x) + __int128(k) * alpha) / length); }
    // As many whole steps as fit in `cycles` and `max_clocks`: A moved on, the cycles used
    // returned, the clocks added to `clocks`.
    int jump(u64& A, int cycles, int max_clocks, int& clocks) const {
        s64 x = s64(A / 4) - b0;
        double per_step = double(alpha) / double(length);
        s64 k = s64(std::min(cycles / (3 + 2 * per_step), max_clocks / (1 + per_step)));
        auto fits = [&](s64 n) {
            s64 w = wraps(x, n);
            return 3 * n + 2 * w <= cycles && n + w <= max_clocks;
        };
        while (k > 0 && !fits(k)) k--;
        while (fits(k + 1)) k++;
        s64 w = wraps(x, k);
        A = u64(b0 + s64((__int128(x) + __int128(k) * alpha) % length)) * 4;
        clocks += int(k + w);
        return int(3 * k + 2 * w);
    }
};

}  // namespace

// The accumulator in units of 2^-54 when the ratio lies in [1/4, 1) and is an even number of
// units, and acc is a whole even number of them (it stays so): every sum below 1 is then exact
// in a double (below 1/2 any whole number of units is, from 1/2 to 1 even ones are), so only a
// sum reaching 1 rounds, to a multiple of 4 units with ties to a multiple of 8, as a double
// does, and taking 1 off that is exact. Each chip clock then needs 1-4 cycles, picked without
// branches; the board's ratios cross long runs by their rotation. Any other ratio or
// accumulator runs the double cycle by cycle.
int tms_chip_clocks(double ratio, double& acc, int cycles, int max_clocks, int& clocks) {
    double r_units = ratio * UNITS, a_units = acc * UNITS;
    u64 R = u64(r_units), A = u64(a_units);
    clocks = 0;
    if (ratio >= 0.25 && ratio < 1.0 && double(R) == r_units && !(R & 1) && acc >= 0.0 &&
        acc < 1.0 && double(A) == a_units && !(A & 1)) {
        int left = cycles;
        // One chip clock; false when the cycles left are too few for it (they are then added).
        auto one = [&] {
            u64 s1 = A + R, s2 = s1 + R, s3 = s2 + R, s4 = s3 + R;
            int j = 1 + int(s1 < ONE) + int(s2 < ONE) + int(s3 < ONE);
            if (j > left) {
                A += u64(left) * R;
                left = 0;
                return false;
            }
            u64 s = s4;
            s = s3 >= ONE ? s3 : s;
            s = s2 >= ONE ? s2 : s;
            s = s1 >= ONE ? s1 : s;
            u64 tie = (s >> 1) & 1;           // 2 mod 4: halfway between multiples of 4
            s = s + tie * ((s & 4) ? 2 : -2);  // to the multiple of 8
            A = s - ONE;
            left -= j;
            clocks++;
            return true;
        };
        constexpr int JUMP_MIN = 64;  // cycles worth a jump
        if (left >= JUMP_MIN && max_clocks - clocks >= JUMP_MIN / 4) {
            Rotation rotation(R);
            for (int i = 0; i < 4 && rotation.usable && !rotation.holds(A) && left > 0 && clocks < max_clocks; i++) one();
            if (rotation.holds(A) && left > 0 && clocks < max_clocks) left -= rotation.jump(A, left, max_clocks - clocks, clocks);
        }
        while (left > 0 && clocks < max_clocks && one()) {}
        acc = double(A) / UNITS;
        return cycles - left;
    }
    int i = 0;
    while (i < cycles && clocks < max_clocks) {
        i++;
        acc += ratio;
        while (acc >= 1.0) {
            acc -= 1.0;
            clocks++;
        }
    }
    return i;
}

struct Tms5220::Impl {
    u8 fifo[16];
    int head, tail, count, bits_taken;
    bool spen, ddis, talk, talkd, buffer_low, buffer_empty, talk_status;
    int new_energy, new_pitch, new_k[10];
    int energy, pitch, k[10];
    int prev_energy;
    int subcycle, subc_reload, pc, ip, rate;
    bool inhibit, zpar, uv_zpar, pitch_zero, old_silence, old_unvoiced;
    int pitch_count;
    u32 noise;
    int u[11], x[10];
    int command;
    bool write_pending, ready;
    int rs_ws;
    u8 latch;
    int countdown;
    double chip_acc;   // chip clocks owed
    int sample_phase;  // chip clocks since the last sample
    s16 sample;

    bool operator==(Impl const&) const = default;

    void reset(int strobe) {
        std::memset(fifo, 0, sizeof fifo);
        head = tail = count = bits_taken = 0;
        spen = ddis = talk = talkd = talk_status = false;
        buffer_low = buffer_empty = true;
        new_energy = new_pitch = 0;
        std::fill(std::begin(new_k), std::end(new_k), 0);
        energy = pitch = prev_energy = 0;
        std::fill(std::begin(k), std::end(k), 0);
        subcycle = 0;
        subc_reload = 1;
        pc = ip = rate = 0;
        inhibit = zpar = uv_zpar = pitch_zero = old_silence = old_unvoiced = false;
        pitch_count = 0;
        noise = 0x1FFF;
        std::fill(std::begin(u), std::end(u), 0);
        std::fill(std::begin(x), std::end(x), 0);
        command = NO_COMMAND;
        write_pending = false;
        ready = true;
        rs_ws = strobe;
        countdown = -1;
        chip_acc = 0;
        sample_phase = 0;
        sample = 0;
    }

    void reset_new_frame() {
        new_energy = new_pitch = 0;
        for (int i = 0; i < 4; i++) new_k[i] = 0;
        for (int i = 4; i < 7; i++) new_k[i] = 15;
        for (int i = 7; i < 10; i++) new_k[i] = 7;
    }

    void start_flags() {
        zpar = uv_zpar = true;
        old_silence = old_unvoiced = true;
        reset_new_frame();
    }

    void update_status() {
        buffer_low = count <= 8;
        buffer_empty = count == 0;
        if (ddis && buffer_empty) spen = talk = false;
        bool now = spen || talkd;
        if (talk_status && !now) {
            // Speech has ended: speak-external mode ends and a waiting command runs.
            talk_status = false;
            ddis = false;
            if (command != NO_COMMAND) process_command(command);
        }
        if (write_pending)
            countdown = READY_DELAY;  // the latched byte is tried again
        else
            ready = true;
        talk_status = spen || talkd;
    }

    // One bit from the FIFO head; false when the FIFO is empty.
    bool take_bit(int& bit) {
        if (count == 0) return false;
        bit = (fifo[head] >> bits_taken) & 1;
        if (++bits_taken == 8) {
            bits_taken = 0;
            fifo[head] = 0;
            head = (head + 1) & 15;
            count--;
        }
        return true;
    }

    // A field of `n` bits, most significant first; false when the FIFO ran empty.
    bool read_bits(int n, int& value) {
        value = 0;
        for (int i = 0; i < n; i++) {
            int bit;
            if (!take_bit(bit)) return false;
            value = (value << 1) | bit;
        }
        return true;
    }

    void process_command(int c) {
        command = c;
        bool idle = !spen && !talkd;
        switch (c & 0x70) {
        case 0x00:
        case 0x20:
            rate = c & 0x0F;
            command = NO_COMMAND;
            break;
        case 0x10:
            if (idle) {
                if (ddis) {
                    int discard;
                    read_bits(8, discard);
                }
                command = NO_COMMAND;
            }
            break;
        case 0x30:
        case 0x40:
            if (idle) command = NO_COMMAND;
            break;
        case 0x50:
            talk = spen = true;
            ddis = false;
            start_flags();
            command = NO_COMMAND;
            break;
        case 0x60:
            ddis = true;
            std::memset(fifo, 0, sizeof fifo);
            head = tail = count = bits_taken = 0;
            start_flags();
            buffer_low = buffer_empty = true;
            command = NO_COMMAND;
            break;
        default:
            reset(rs_ws);
            break;
        }
        update_status();
    }

    // The byte latched when the strobe fell.
    void write() {
        if (count == 16) {
            if (ddis)
                countdown = READY_DELAY;  // READY stays low until a byte has been consumed
            else if (command == NO_COMMAND) {
                write_pending = false;
                process_command(latch);
            }
            return;
        }
        if (command != NO_COMMAND) return;
        write_pending = false;
        if (ddis) {
            bool was_low = buffer_low;
            fifo[tail] = latch;
            tail = (tail + 1) & 15;
            count++;
            update_status();
            if (!spen && was_low && !buffer_low) {
                spen = talk = true;
                start_flags();
            }
            ready = true;
        } else {
            process_command(latch);
        }
    }

    void read_frame() {
        zpar = uv_zpar = false;
        [&] {
            int v;
            if (!(rate & 0x04)) {
                ip = RELOAD_TABLE[rate & 3];
            } else if (!ddis) {
                ip = RELOAD_TABLE[3];
            } else {
                bool ok = read_bits(2, v);
                ip = RELOAD_TABLE[v & 3];
                if (!ok) return;
            }
            if (!ddis) {
                new_energy = 15;
                return;
            }
            if (!read_bits(4, v)) return;
            new_energy = v;
            if (v == 0 || v == 15) return;
            int repeat;
            if (!read_bits(1, repeat)) return;
            if (!read_bits(6, v)) return;
            new_pitch = v;
            if (repeat) return;
            int kn = new_pitch ? 10 : 4;
            for (int i = 0; i < kn; i++) {
                if (!read_bits(K_BITS[i], v)) return;
                new_k[i] = v;
            }
        }();
        // The FIFO status is left to the frame boundary: a FIFO run dry ends speech there.
        if (new_energy == 15) spen = talk = false;
        bool new_unvoiced = new_pitch == 0;
        uv_zpar = new_unvoiced;
        if (!old_unvoiced)
            inhibit = new_unvoiced || (old_silence && new_energy != 0);
        else
            inhibit = !new_unvoiced || old_silence || new_energy == 0;
    }

    void interpolate() {
        int shift = INTERP_COEFF[ip];
        int f = (inhibit && ip != 0) ? 0 : 1;
        if (pc == 0) {
            energy += ((ENERGY_TABLE[new_energy] - energy) * f) >> shift;
            energy *= 1 - zpar;
            if (ip == 0) pitch_zero = false;
        } else if (pc == 1) {
            pitch += ((PITCH_TABLE[new_pitch] - pitch) * f) >> shift;
            pitch *= 1 - zpar;
        } else if (pc <= 11) {
            int i = pc - 2;
            k[i] += ((K_TABLE[i][new_k[i]] - k[i]) * f) >> shift;
            k[i] *= 1 - (i < 4 ? zpar : uv_zpar);
        }
    }

    // Subcycle, PC and IP; `full` also does the frame-end work of a speaking chip.
    void advance_counters(bool full) {
        subcycle++;
        if (subcycle == 2 && pc == 12) {
            subcycle = subc_reload;
            pc = 0;
            int was = ip;
            ip = (ip + 1) & 7;
            if (was == 7) {
                if (full && inhibit) pitch_zero = true;
                talkd = talk;
                update_status();
                if (spen) talk = true;
                if (full) {
                    old_silence = new_energy == 0;
                    old_unvoiced = new_pitch == 0;
                }
            }
        } else if (subcycle == 3) {
            subcycle = subc_reload;
            pc++;
        }
    }

    void process_one() {
        if (!talkd) {
            advance_counters(false);
            sample = -1;
            return;
        }
        if (ip == 0 && pc == 12 && subcycle == 1) read_frame();
        if (subcycle == 2) interpolate();

        int e;
        if (old_unvoiced)
            e = (noise & 1) ? -64 : 64;
        else
            e = CHIRP_TABLE[std::min(pitch_count, 51)];
        int input = e * 64;
        for (int i = 0; i < 20; i++) {
            u32 bit = ((noise >> 12) ^ (noise >> 3) ^ (noise >> 2) ^ noise) & 1;
            noise = ((noise << 1) | bit) & 0xFFFF;
        }

        u[10] = (input * wrap10(prev_energy)) >> 9;
        for (int i = 9; i >= 0; i--) u[i] = u[i + 1] - ((wrap10(k[i]) * wrap15(x[i])) >> 9);
        for (int i = 8; i >= 0; i--) x[i + 1] = x[i] + ((wrap10(k[i]) * wrap15(u[i])) >> 9);
        x[0] = u[0];
        prev_energy = energy;

        int v = std::clamp(wrap15(u[0]), -2048, 2047) & ~0xF;
        sample = s16((v << 4) | ((v >> 3) & 0xFE) | ((v >> 10) & 1));

        advance_counters(true);
        pitch_count++;
        if (pitch_count >= pitch || pitch_zero) pitch_count = 0;
        pitch_count &= 0x1FF;
    }

    void chip_clock() {
        if (countdown > 1) {
            countdown--;
        } else if (countdown == 1) {
            countdown = -1;
            if (rs_ws == STROBE_ACTIVE)
                write();
            else
                ready = true;
        }
        if (++sample_phase == CLOCKS_PER_SAMPLE) {
            sample_phase = 0;
            process_one();
        }
    }
};

Tms5220::Tms5220() : impl(std::make_unique<Impl>()) { reset(); }

Tms5220::~Tms5220() = default;

void Tms5220::reset() { impl->reset(wsq_level | 2); }

void Tms5220::data_w(u8 value) {
    data = value;
    impl->latch = value;
    impl->write_pending = true;
}

void Tms5220::wsq_w(int level) {
    wsq_level = level;
    int state = (level & 1) | 2;
    if (state != impl->rs_ws) {
        impl->rs_ws = state;
        if (state == STROBE_ACTIVE) {
            impl->ready = false;
            impl->countdown = READY_DELAY;
        }
    }
}

bool Tms5220::readyq() const { return !impl->ready; }

void Tms5220::advance(int cycles, TmsSamples* made) {
    Impl& m = *impl;
    double ratio = clock / SOUND_CPU_HZ;
    if (silent()) {
        // Only the counters move: every chip clock at once, then the samples they make.
        int clocks;
        tms_chip_clocks(ratio, m.chip_acc, cycles, INT_MAX, clocks);
        long phase = long(m.sample_phase) + clocks;
        m.sample_phase = int(phase % CLOCKS_PER_SAMPLE);
        for (long n = phase / CLOCKS_PER_SAMPLE; n > 0; n--) m.process_one();
        return;
    }
    for (int left = cycles; left > 0;) {
        // Chip clocks up to the next one that does more than count: the READY countdown's end
        // or a sample.
        int next = CLOCKS_PER_SAMPLE - m.sample_phase;
        if (m.countdown >= 1) next = std::min(next, m.countdown);
        int clocks;
        left -= tms_chip_clocks(ratio, m.chip_acc, left, next, clocks);
        int quiet = std::min(clocks, next - 1);
        if (m.countdown > 1) m.countdown -= quiet;
        m.sample_phase += quiet;
        for (int i = quiet; i < clocks; i++) {
            s16 before = m.sample;
            m.chip_clock();
            if (made && m.sample != before && made->count < TmsSamples::CAPACITY) {
                made->at[made->count] = cycles - left;
                made->value[made->count++] = m.sample;
            }
        }
    }
}

void Tms5220::step_cycle() {
    Impl& m = *impl;
    m.chip_acc += clock / SOUND_CPU_HZ;
    while (m.chip_acc >= 1.0) {
        m.chip_acc -= 1.0;
        m.chip_clock();
    }
}

bool Tms5220::silent() const {
    Impl const& m = *impl;
    return m.sample == -1 && !m.spen && !m.talk && !m.talkd && !m.talk_status && m.countdown < 0 && !m.write_pending;
}

bool Tms5220::talk_status() const { return impl->spen || impl->talkd; }

s16 Tms5220::last_sample() const { return impl->sample; }

bool Tms5220::same_state(Tms5220 const& other) const {
    return clock == other.clock && data == other.data && wsq_level == other.wsq_level && *impl == *other.impl;
}
