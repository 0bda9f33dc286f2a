#include "board/soundchips.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int YM_CLOCKS_PER_CYCLE = 2;
constexpr double POKEY_SCALE = 744.7045454545455 * 0.03125;  // per-cycle level sum to 32767 / 44
constexpr double POKEY_FULL = 1.35;
constexpr double POKEY_CAP = 1.3499588012695314;  // POKEY_FULL at 32767
constexpr double YM_SCALE = 0.6;
constexpr double SPEECH_SCALE = 0.75;

// Mixer register field of the YM2151 and of the speech (three bits each): attenuation
// a = base of bits 0-1, plus the range term when bit 2 is clear; gain (1/a) / (50 + 1/a).
constexpr double MIX_BASE[4] = {0.03127659574468085, 0.02127659574468085, 0.01, 0.0};
constexpr double MIX_RANGE = 0.045454545454545456;
// POKEY gain by mixer bits 3-4.
constexpr double POKEY_GAINS[4] = {0.23059768064228367, 0.3055555555555556, 0.4845360824742268, 1.0};

double mix_gain(int bits) {
    double a = MIX_BASE[bits & 3] + ((bits & 4) ? 0.0 : MIX_RANGE);
    if (a == 0.0) return 1.0;
    double r = 1.0 / a;
    return r / (50.0 + r);
}

s16 to_s16(double v) {
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    return s16(v);
}

}  // namespace

Ym2151Host::Ym2151Host() : engine(*this) { engine.reset(); }

void Ym2151Host::ymfm_set_timer(uint32_t timer, int32_t duration) {
    if (timer > 1) return;
    timer_end[timer] = duration < 0 ? STOPPED : now + u64(duration);
}

void Ym2151Host::ymfm_set_busy_end(uint32_t clocks) { busy_end = now + clocks; }

bool Ym2151Host::ymfm_is_busy() { return now < busy_end; }

void Ym2151Host::advance_to(u64 t) {
    for (;;) {
        int i = timer_end[0] <= timer_end[1] ? 0 : 1;
        if (timer_end[i] > t) break;
        now = timer_end[i];
        timer_end[i] = STOPPED;
        m_engine->engine_timer_expired(u32(i));
    }
    now = t;
}

SoundChips::SoundChips() : ym(std::make_unique<Ym2151Host>()), tms(std::make_unique<Tms5220>()) {}

SoundChips::~SoundChips() = default;

void SoundChips::reset() {
    settle();
    for (int k = 0; k < 2; k++) {
        pokeys[k].reset();
        pokey_at[k] = cycle;
    }
    ym->engine.reset();
    tms->reset();
    ym_gain = YM_GAIN_0;
    pokey_gain = POKEY_GAIN_0;
    speech_gain = SPEECH_GAIN_0;
}

void SoundChips::sync(u64 target) {
    target = std::max(target, due);
    u64 span = target > cycle ? target - cycle : 0;
    // A silent POKEY adds nothing to the samples: it stays behind until it is accessed (it is
    // silent until a write). A silent speech chip holds its sample: it runs the whole way at
    // once.
    bool silent[2] = {pokeys[0].silent(), pokeys[1].silent()};
    bool speech_silent = tms->silent();
    for (u64 left = speech_silent ? span : 0; left > 0;) {
        int n = int(std::min<u64>(left, 1 << 30));
        tms->advance(n);
        left -= u64(n);
    }
    // The chips do not affect each other, and each one runs a span exactly as it runs its
    // cycles one by one: the speech chip runs a stretch ahead, noting its samples (few enough
    // for the note at the board's clocks), and the POKEYs run to each sample point.
    constexpr int AHEAD = 2048;
    int ahead = tms->clock <= Tms5220::SOUND_CPU_HZ ? AHEAD : CYCLES_PER_SAMPLE;
    s16 speech = tms->last_sample();
    while (cycle < target) {
        int stretch = int(std::min<u64>(target - cycle, u64(ahead)));
        TmsSamples made;
        if (!speech_silent) tms->advance(stretch, &made);
        int next = 0;
        for (int done = 0; done < stretch;) {
            int n = std::min(stretch - done, CYCLES_PER_SAMPLE - phase);
            for (int k = 0; k < 2; k++) {
                if (silent[k]) continue;
                int sum = pokeys[k].run(n);
                if (output_enabled) pokey_acc[k] += sum;
            }
            cycle += u64(n);
            phase += n;
            done += n;
            if (phase < CYCLES_PER_SAMPLE) continue;
            phase = 0;
            while (next < made.count && made.at[next] <= done) speech = made.value[next++];
            ym->advance_to(YM_CLOCKS_PER_CYCLE * cycle);
            if (output_enabled) {
                mix(speech);
            } else {
                ymfm::ym2151::output_data o;
                ym->engine.generate(&o);
            }
        }
        if (made.count) speech = made.value[made.count - 1];
    }
    for (int k = 0; k < 2; k++)
        if (!silent[k]) pokey_at[k] = cycle;
    ym->advance_to(YM_CLOCKS_PER_CYCLE * cycle);
}

void SoundChips::mix_sample() { mix(tms->last_sample()); }

void SoundChips::mix(s16 speech) {
    ymfm::ym2151::output_data o;
    ym->engine.generate(&o);
    double yl = o.data[0] / 32768.0 * YM_SCALE * ym_gain;
    double yr = o.data[1] / 32768.0 * YM_SCALE * ym_gain;
    double s = speech / 32768.0 * SPEECH_SCALE * speech_gain;
    double p[2], capped[2];
    for (int k = 0; k < 2; k++) {
        double v = pokey_acc[k] * POKEY_SCALE;
        p[k] = v / 32768.0 * POKEY_FULL;
        capped[k] = v < 32767.0 ? p[k] : POKEY_CAP;
        pokey_acc[k] = 0;
    }
    level_samples++;
    double ym_level = (o.data[0] + o.data[1]) / 65536.0 * YM_SCALE * ym_gain;
    levels[0] += ym_level * ym_level;
    levels[1] += (p[0] * pokey_gain) * (p[0] * pokey_gain);
    levels[2] += (p[1] * pokey_gain) * (p[1] * pokey_gain);
    levels[3] += s * s;
    if (out.size() >= QUEUE_LIMIT) return;
    double left = capped[0] * pokey_gain * pokey_mute + yl * ym_mute + speech_mute * s;
    double right = capped[1] * pokey_gain * pokey_mute + yr * ym_mute + speech_mute * s;
    out.push_back(to_s16(32767.0 * left));
    out.push_back(to_s16(32767.0 * right));
}

void SoundChips::settle_pokey(int k) {
    while (pokey_at[k] < cycle) {
        int n = int(std::min<u64>(cycle - pokey_at[k], 1 << 30));
        pokeys[k].run(n);
        pokey_at[k] += u64(n);
    }
}

Pokey const& SoundChips::pokey(int chip) {
    settle();
    settle_pokey(chip & 1);
    return pokeys[chip & 1];
}

void SoundChips::rebase(u64 new_cycle) {
    settle();
    settle_pokey(0);
    settle_pokey(1);
    pokey_at[0] = pokey_at[1] = new_cycle;
    due = 0;
    u64 ym_now = YM_CLOCKS_PER_CYCLE * new_cycle;
    auto move = [&](u64 t) { return t <= ym->now ? ym_now : ym_now + (t - ym->now); };
    for (u64& t : ym->timer_end)
        if (t != Ym2151Host::STOPPED) t = move(t);
    ym->busy_end = move(ym->busy_end);
    ym->now = ym_now;
    cycle = new_cycle;
}

size_t SoundChips::take_samples(s16* dst, size_t frames) {
    settle();
    size_t n = std::min(frames, out.size() / 2);
    if (n == 0) return 0;
    std::memcpy(dst, out.data(), n * 2 * sizeof(s16));
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(n * 2));
    return n;
}

void SoundChips::catch_up() {
    if (clock)
        sync(clock());
    else
        settle();
}

u8 SoundChips::pokey_read(int chip, int reg, u8 pot) {
    catch_up();
    settle_pokey(chip & 1);
    return pokeys[chip & 1].read(reg, pot);
}

void SoundChips::pokey_write(int chip, int reg, u8 value) {
    catch_up();
    settle_pokey(chip & 1);
    write_counts[1 + (chip & 1)]++;
    pokeys[chip & 1].write(reg, value);
}

u8 SoundChips::ym_read(int port) {
    catch_up();
    return ym->engine.read(u32(port & 1));
}

void SoundChips::ym_write(int port, u8 value) {
    catch_up();
    write_counts[0]++;
    if (port & 1)
        ym->engine.write_data(value);
    else
        ym->engine.write_address(value);
}

void SoundChips::tms_data_w(u8 value) {
    catch_up();
    write_counts[3]++;
    tms->data_w(value);
}

void SoundChips::tms_wsq_w(int level) {
    catch_up();
    tms->wsq_w(level);
}

bool SoundChips::tms_readyq() {
    // READY drops only at a strobe, which catches up first: once up, it is up at the clock
    // however far behind the chips are, and the run to the clock is only owed.
    if (!tms->readyq()) {
        if (clock) defer(clock());
        return false;
    }
    catch_up();
    return tms->readyq();
}

void SoundChips::mixer_w(u8 value) {
    settle();
    ym_gain = mix_gain(value & 7);
    pokey_gain = POKEY_GAINS[(value >> 3) & 3];
    speech_gain = mix_gain((value >> 5) & 7);
}

void SoundChips::switch_w(u8 value) {
    settle();
    tms->clock = 5000000.0 / ((value & 0x20) ? 3 : 4) * 0.5;
}

void SoundChips::sndrst_w(u8 value) {
    settle();
    u8 b = value & 1;
    if (b == sndrst) return;
    sndrst = b;
    if (b == 0) {
        ym->engine.reset();
    } else {
        tms->reset();
        ym_gain = YM_GAIN_0;
        pokey_gain = POKEY_GAIN_0;
        speech_gain = SPEECH_GAIN_0;
    }
}
