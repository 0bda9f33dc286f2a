// A skater on synthetic ground for the physics routines of the low fixed program: the physics
// page's tables (vectors, pulls, take-off factors, wall table, direction bitmap, landing and
// crash limits) built from formulas, the callees outside the ground physics standing in, and
// one frame of play: the movement (played here, as the object mover would), the wall test, the
// terrain test and the velocity. Every table byte and RAM write is also written as a line of
// the input that tests/logic/ground_model.py reads, so the model can replay the same run.
//
//   testsupport::LogicHarness h;
//   testsupport::GroundWorld w(h);
//   w.write(ram::skater_speed, 2, 700);
//   w.frame();                      // the routines' frame; w.script holds the model's input
#pragma once

#include "logic/ram_map.h"
#include "support/logic_harness.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

class GroundWorld {
public:
    static constexpr u16 PHYSICS = 0x2C00;
    static constexpr u16 CHECK_WALL = 0x979A, CHECK_TERRAIN = 0x9A32, VELOCITY = 0x91A6;

    LogicHarness& h;
    std::ostringstream script;  // the model's input
    std::vector<u8> sounds;     // queued this frame
    bool record = true;         // false: no script lines (long runs)

    explicit GroundWorld(LogicHarness& harness) : h(harness) {
        h.stand_in_args("A5", 0x51EE, [this](const logic::Args& a) {  // slope_height
            return u16(0x1000 * (t11rt::rw(u16(a.sp + 2)) & 7));
        });
        h.stand_in("F", 0x9C5E, [] { t11rt::T.r[0] = 0x8000; });  // trace_cells: a tall wall
        h.stand_in("A7", 0x410C);                                    // project_speed
        for (u16 a : {u16(0x7ADA), u16(0x7E98)}) h.stand_in("B3", a);  // landing scores
        h.stand_in("B6", 0x7E54);                                    // hint_countdowns
        h.stand_in("F", 0x9152, [] { t11rt::T.r[0] = 1; });          // next_random
        h.stand_in("F", 0x8E78, [this] { sounds.push_back(u8(t11rt::rw(u16(t11rt::T.r[6] + 2)))); });
        build_tables();
        h.select_banks(0x0800, 0x0C00);
        h.calls.reserve(64);
    }

    // A RAM write of `size` bytes on both sides.
    void write(u16 address, int size, u16 value) {
        if (size == 1) h.set_ram8(address, u8(value));
        else h.set_ram16(address, value);
        if (record) script << "W " << std::hex << address << ' ' << std::dec << size << ' ' << std::hex << value << '\n';
    }
    void report(u16 address, int size) {
        cells.push_back({address, size});
        script << "C " << std::hex << address << ' ' << std::dec << size << '\n';
    }

    // One frame; returns the cycles the three routines charged.
    s64 frame() {
        if (record) script << "FRAME\n";
        sounds.clear();
        h.calls.clear();
        move();
        s64 cycles = 0;
        for (u16 pc : {CHECK_WALL, CHECK_TERRAIN, VELOCITY}) {
            t11rt::T.r[6] = 0x017E;
            const MainRun run = h.call(pc);
            EXPECT_TRUE(run.finished) << std::hex << pc;
            cycles += run.cycles;
        }
        return cycles;
    }
    // The reported cells after a frame, as the model prints them.
    std::string line() const {
        std::string out;
        char v[8];
        for (const auto& c : cells) {
            std::snprintf(v, sizeof v, c.second == 1 ? "%02X" : "%04X",
                          c.second == 1 ? h.ram8(c.first) : h.ram16(c.first));
            if (!out.empty()) out += ' ';
            out += v;
        }
        out += " |";
        for (u8 s : sounds) {
            std::snprintf(v, sizeof v, " %X", s);
            out += v;
        }
        return out;
    }

private:
    std::vector<std::pair<u16, int>> cells;

    void rom_b(u16 address, u8 value) {
        h.image.window8(PHYSICS, address, value);
        if (record) script << "B " << std::hex << PHYSICS << ' ' << address << ' ' << int(value) << '\n';
    }
    void rom_b16(u16 address, u16 value) {
        rom_b(address, u8(value));
        rom_b(u16(address + 1), u8(value >> 8));
    }
    void fixed(u16 address, u8 value) {
        h.image.fixed8(address, value);
        if (record) script << "F " << std::hex << address << ' ' << int(value) << '\n';
    }

    void build_tables() {
        for (int i = 0; i < 672; ++i) {
            const int d = i & 15, surface = i >> 4;
            const double a = 2 * 3.14159265358979 * d / 16;
            rom_b16(u16(0x6048 + 2 * i), u16(int(std::lround(0x4000 * std::cos(a))) - 16 * surface));
            rom_b16(u16(0x6588 + 2 * i), u16(int(std::lround(-0x4000 * std::sin(a))) + 8 * surface));
            rom_b16(u16(0x6AC8 + 2 * i), u16(0x100 * surface - 0x400));
            rom_b(u16(0x7668 + i), u8(i < 16 ? 0 : i < 48 ? 20 : (i * 7) % 31 - 15));
        }
        for (int i = 0; i < 544; ++i) {
            rom_b(u16(0x7008 + i), u8(i < 64 ? 0xBF : (i * 13) & 0xFF));
            rom_b16(u16(0x7228 + 2 * i), u16(-0x2000 + 16 * i));
        }
        for (int k = -16; k < 16; ++k) rom_b16(u16(0x79E8 + 2 * k), 0);
        for (int f = 0; f < 8; ++f) {
            for (int d = 0; d < 16; ++d)
                rom_b(u16(0x7908 + 16 * f + d), u8(f % 2 == 0 ? (d * 3 + f) % 16 : d % 2 ? 63 : d ^ 8));
        }
        for (int n = 0; n < 256; n += 8) {  // across: the facing 3-5 away from the direction
            u8 byte = 0;
            for (int k = 0; k < 8; ++k) {
                const int diff = ((n + k) / 16 - (n + k) % 16) & 15;
                if ((diff >= 3 && diff <= 5) || (diff >= 11 && diff <= 13)) byte |= u8(1 << k);
            }
            rom_b(u16(0x7988 + n / 8), byte);
        }
        for (int k = 0; k < 4; ++k) {
            rom_b16(u16(0x7C90 + 2 * k), u16(900 + 100 * k));
            rom_b16(u16(0x7C98 + 2 * k), u16(-300 - 20 * k));
            rom_b(u16(0x7CAC + k), u8(50 + k));
            rom_b16(u16(0x7C68 + 2 * k), 500);
        }
        for (int i = 0; i < 32; ++i) rom_b16(u16(0x7BE8 + 2 * i), u16(1400 + 20 * i));
        for (int i = 0; i < 8; ++i) fixed(u16(0xFC74 + i), u8(1 << i));
        for (int i = 0; i < 4; ++i) {
            fixed(u16(0xFCD0 + i), u8(2 + 4 * i));
            fixed(u16(0xFCF6 + i), u8(0x50 + i));
        }
        for (int d = 0; d < 16; ++d) fixed(u16(0xFCE0 + d), u8((d + 4) & 15));
    }

    // The object mover's share of the frame (see ground_model.py).
    void move() {
        namespace ram = logic::ram;
        auto add24 = [this](u16 pos, u16 frac_p, u16 vel, u16 frac_v) {
            const u32 p = (u32(h.ram16(pos)) << 8 | h.ram8(frac_p)) + (u32(h.ram16(vel)) << 8 | h.ram8(frac_v));
            h.set_ram16(pos, u16(p >> 8));
            h.set_ram8(frac_p, u8(p));
        };
        add24(ram::obj_x, ram::obj_frac_x, ram::obj_vx, ram::obj_frac_vx);
        add24(ram::obj_y, ram::obj_frac_y, ram::obj_vy, ram::obj_frac_vy);
        const u16 g = h.ram16(ram::vertical_accel);
        if (h.ram8(ram::skater_air)) {
            h.set_ram16(ram::skater_speed, u16(h.ram16(ram::skater_speed) + g));
            h.set_ram16(ram::obj_height.at(1), h.ram16(ram::obj_height));
        } else {
            add24(ram::obj_height, ram::obj_frac_height, ram::obj_vz, ram::obj_frac_vz);
            h.set_ram16(ram::obj_height.at(1), u16(h.ram16(ram::obj_height.at(1)) + h.ram16(ram::obj_vz.at(1))));
            h.set_ram16(ram::obj_vz.at(1), u16(h.ram16(ram::obj_vz.at(1)) - g));
        }
        h.set_ram16(ram::traced_height, 0);
    }
};

}  // namespace testsupport
