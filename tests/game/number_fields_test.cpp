// Number fields typed into with Ctrl+click: what is typed past the range, or is not a number,
// never reaches the value.
#include "game/number_fields.h"

#include "game/enter_fields.h"

#include "game/imgui_support.h"
#include "support/imgui_typing.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using gametest::HeadlessImGui;

// Draws `field` in a window, then types `text` into it at `across` of its width (the first of
// several values side by side lies left of the middle).
void type_into(HeadlessImGui& ui, std::function<void()> const& field, char const* text, float across = 0.5f) {
    // Filled in by `draw` from the rectangle the field took in the latest frame; it means nothing
    // until one frame has been drawn.
    ImVec2 centre;
    auto draw = [&] {
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 200));
            ImGui::Begin("fields");
            field();
            // GetItemRectMin and GetItemRectMax describe the last item submitted, so they have to
            // come straight after `field()`, and `field` must end with the item to be typed into.
            ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            // A fraction of the width: for an item from x = 0 to x = 200, 0.5 aims at 100, the
            // middle of a lone field, while 0.25 aims at 50, inside the first of two values side
            // by side.
            centre = ImVec2(a.x + (b.x - a.x) * across, (a.y + b.y) / 2);
            ImGui::End();
        });
    };
    // The field's place is known only after it has been laid out once, so this frame has to come
    // before the typing.
    draw();
    testsupport::type_into_field(centre, draw, text);
}

// Each case starts a field at `start`, types `typed` and expects `want`. Two outcomes are told
// apart: a number too large for the type still counts as a number and stops at the end of the
// range ("1e39" in a float field of 0 to 2 gives 2), while a typed "inf", "-inf" or "nan" is not
// taken and the starting value stays (1.5 remains 1.5).
TEST(NumberFields, TypedValuesStayInTheRange) {
    struct Case {
        char const* field;
        std::string typed;
        // Kept as float for every kind of field; the whole numbers in the table, up to 65535, are
        // exact in a float, so the conversion for int fields loses nothing.
        float start, want;
    };
    Case const cases[] = {
        {"slider_float", "1000", 1.0f, 2.0f},   {"slider_float", "-5", 1.0f, 0.0f},
        {"slider_float", "nan", 1.5f, 1.5f},    {"slider_float", "0.25", 1.0f, 0.25f},
        {"slider_float", "-inf", 1.5f, 1.5f},   {"slider_float", "1e39", 1.5f, 2.0f},  // past a float
        {"drag_float", "inf", 1.0f, 1.0f},      {"drag_float", "nan", 0.5f, 0.5f},
        {"drag_float", "7", 0.5f, 2.0f},
        {"slider_int", "99", 3, 31},            {"slider_int", "-1", 3, 0},
        {"drag_int", "300", 10, 255},           {"input_int", "70000", 1, 65535},
        {"input_double", "nan", 2.0f, 2.0f},    {"input_double", "1e9", 1.0f, 8.0f},
        {"input_double", "inf", 2.0f, 2.0f},    {"input_double", "1e999", 2.0f, 8.0f},  // past a double
        {"input_scalar", "1234", 0x254, 0xFFE}, {"input_scalar", "7F", 0x254, 0x7F},  // hexadecimal
        {"drag_int_n", "300", 10, 255},         {"drag_int_n", "-300", 10, -100},
        {"drag_scalar_n", "nan", 0.5f, 0.5f},   {"drag_scalar_n", "5", 0.5f, 2.0f},
        {"drag_scalar_n", "-inf", 0.5f, 0.5f},
    };
    // A new interface context for every case, so that no active field, typed text or mouse state
    // carries over from the one before.
    for (Case const& c : cases) {
        HeadlessImGui ui;
        // By default ImGui spreads queued input over several frames, for instance a press and a
        // release of one button. With this off, everything queued is taken in by the next frame,
        // so the number of frames a test draws decides what the field has seen.
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        float f = c.start, f2[2] = {c.start, c.start};
        int i = static_cast<int>(c.start), i2[2] = {i, i};
        double d = c.start;
        std::string name = c.field;
        // Just one of the calls matches the name, so one item is drawn per frame and the rectangle
        // read after it in `type_into` is that field's. A name in the table that matches none
        // would draw nothing.
        auto field = [&] {
            if (name == "slider_float") slider_float("##v", &f, 0.0f, 2.0f);
            if (name == "drag_float") drag_float("##v", &f, 0.1f, 0.0f, 2.0f);
            if (name == "slider_int") slider_int("##v", &i, 0, 31);
            if (name == "drag_int") drag_int("##v", &i, 1.0f, 0, 255);
            if (name == "input_int") input_int("##v", &i, 1, 65535, 0);
            if (name == "input_double") input_double("##v", &d, 0.05, 8.0);
            // The limits and the step are passed by address with the type given apart, so their
            // C++ type has to agree with ImGuiDataType_S32.
            int const lo = 0, hi = 0xFFE, step = 1;
            // The text is read in base 16: "1234" is 4660, over the top of 0xFFE (4094), and ends
            // there; "7F" is 127 and is kept.
            if (name == "input_scalar")
                input_scalar("##v", ImGuiDataType_S32, &i, &lo, &hi, &step, nullptr, "%04X",
                             ImGuiInputTextFlags_CharsHexadecimal);
            if (name == "drag_int_n") drag_int_n("##v", i2, 2, 1.0f, -100, 255);
            float flo = 0.0f, fhi = 2.0f;
            if (name == "drag_scalar_n") drag_scalar_n("##v", ImGuiDataType_Float, f2, 2, 0.1f, &flo, &fhi, "%.3f");
        };
        // In this table a name ending in "n" (drag_int_n, drag_scalar_n) marks a field of two
        // values; a new name with that ending would be treated as a pair as well.
        bool pair = name.back() == 'n';
        type_into(ui, field, c.typed.c_str(), pair ? 0.25f : 0.5f);
        // The second value is compared with the start, then the first is copied into `i` and `f`,
        // so that the checks below serve single fields and pairs alike.
        if (pair) {
            EXPECT_EQ(name == "drag_int_n" ? float(i2[1]) : f2[1], c.start)
                << c.field << " typed " << c.typed << ": the second value is left alone";
            i = i2[0];
            f = f2[0];
        }
        // "input_scalar" does not contain "int" yet works on `i`, so it is named on its own;
        // "drag_scalar_n" rightly falls through to the float.
        bool is_int = name.find("int") != std::string::npos || name == "input_scalar";
        float got = is_int ? static_cast<float>(i) : name == "input_double" ? static_cast<float>(d) : f;
        EXPECT_TRUE(std::isfinite(got)) << c.field << " typed " << c.typed;
        EXPECT_FLOAT_EQ(got, c.want) << c.field << " typed " << c.typed;
    }
}

// A whole number typed past what the field's type holds (past 32 bits, past 64) stops at the end
// of the range it went past, for int and for the other integer types the fields take. A hex field
// takes no minus sign, so its values past the type all go up.
TEST(NumberFields, TypedPastTheTypeStopsAtTheRangesEnd) {
    // The typed numbers sit just beyond a limit or far beyond it: 2147483648 is one over the
    // largest signed 32-bit value, 4294967296 one over the largest unsigned one, and twenty nines
    // are more than 64 bits hold. A value that wrapped would land at the wrong end: 4294967296 cut
    // to 32 bits is 0, which a range from 5 would turn into 5 and not 4000000000.
    struct Case {
        char const* field;
        char const* typed;
        // Wide enough for both the negative limits and 4000000000, which a 32-bit int could not
        // hold.
        long long want;
    };
    Case const cases[] = {
        {"slider_int", "2147483648", 31},         {"slider_int", "-2147483649", 0},
        {"slider_int", "99999999999999999999", 31},
        {"drag_int", "2147483648", 255},          {"drag_int", "-2147483649", -8},
        {"drag_int", "-99999999999999999999", -8},
        {"input_int", "2147483648", 65535},       {"input_int", "-2147483649", 1},
        {"input_int", "99999999999999999999", 65535},
        {"drag_int_n", "2147483648", 255},        {"drag_int_n", "-2147483649", -100},
        {"drag_int_n", "99999999999999999999", 255},
        {"S32 hex", "100000000", 0xFFE},          {"S32 hex", "99999999999999999999", 0xFFE},
        {"S32 hex", "FFFFFFFFFFFFFFFFFFFF", 0xFFE},
        {"U8 hex", "100000000", 0xF0},            {"U8 hex", "99999999999999999999", 0xF0},
        {"U8 hex", "FFFFFFFFF", 0xF0},
        {"U32", "4294967296", 4000000000},        {"U32", "-1", 5},
        {"U32", "99999999999999999999", 4000000000}, {"U32", "-99999999999999999999", 5},
        {"S16 slider", "2147483648", 300},        {"S16 slider", "-2147483649", -300},
        {"S16 slider", "99999999999999999999", 300},
        {"S8 drag", "2147483648", 100},           {"S8 drag", "-2147483649", -100},
    };
    for (Case const& c : cases) {
        HeadlessImGui ui;
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        // The starting values lie inside their ranges and equal none of the wanted results, so a
        // field that ignored the text would fail the check.
        int i = 7, i2[2] = {7, 7};
        int hex = 0x254;
        ImU8 byte = 0x30;
        ImU32 u = 7;
        ImS16 s16 = 7;
        ImS8 s8 = 7;
        std::string const name = c.field;
        auto field = [&] {
            if (name == "slider_int") slider_int("##v", &i, 0, 31);
            if (name == "drag_int") drag_int("##v", &i, 1.0f, -8, 255);
            if (name == "input_int") input_int("##v", &i, 1, 65535, 0);
            if (name == "drag_int_n") drag_int_n("##v", i2, 2, 1.0f, -100, 255);
            int const lo = 0, hi = 0xFFE, step = 1;
            if (name == "S32 hex")
                input_scalar("##v", ImGuiDataType_S32, &hex, &lo, &hi, &step, nullptr, "%04X",
                             ImGuiInputTextFlags_CharsHexadecimal);
            // As with the other scalar fields, the bounds are variables of the field's own type,
            // because the call reads them through untyped pointers.
            ImU8 const blo = 0, bhi = 0xF0;
            if (name == "U8 hex")
                input_scalar("##v", ImGuiDataType_U8, &byte, &blo, &bhi, nullptr, nullptr, "%02X",
                             ImGuiInputTextFlags_CharsHexadecimal);
            // The upper end is above the signed 32-bit maximum of 2147483647, so treating the
            // value as signed anywhere on the way would show.
            ImU32 const ulo = 5, uhi = 4000000000u;
            if (name == "U32") input_scalar("##v", ImGuiDataType_U32, &u, &ulo, &uhi);
            ImS16 const slo = -300, shi = 300;
            if (name == "S16 slider") slider_scalar("##v", ImGuiDataType_S16, &s16, &slo, &shi);
            ImS8 const clo = -100, chi = 100;
            if (name == "S8 drag") drag_scalar("##v", ImGuiDataType_S8, &s8, 1.0f, &clo, &chi);
        };
        type_into(ui, field, c.typed, name == "drag_int_n" ? 0.25f : 0.5f);
        // Names not listed here are the plain int fields held in `i`. The cast of `u` matters:
        // without it the last branches would share the type unsigned int, and a result of -300
        // from the S16 slider would become 4294966996 before it reached `got`.
        long long const got = name == "drag_int_n"   ? i2[0]
                              : name == "S32 hex"    ? hex
                              : name == "U8 hex"     ? byte
                              : name == "U32"        ? static_cast<long long>(u)
                              : name == "S16 slider" ? s16
                              : name == "S8 drag"    ? s8
                                                     : i;
        EXPECT_EQ(got, c.want) << c.field << " typed " << c.typed;
        if (name == "drag_int_n") {
            EXPECT_EQ(i2[1], 7) << "typed " << c.typed << ": the second value is left alone";
        }
    }
}

// One field of the table below: drawn on a value kept as a long double between frames (the
// field's own type holds it exactly), with its range.
struct AnyField {
    // Used in failure messages, and also searched by ScientificNotationIsReadWhole: a name
    // containing "pair" is clicked in its left half.
    std::string name;
    // The same limits that the field is drawn with; the expected result is worked out from them by
    // clamping.
    long double lo, hi;
    // Draws one frame: turns the value into the field's own type, lets the field edit that copy,
    // and writes the result back through the reference.
    std::function<void(long double&)> draw;
};

// A field of `type` T drawn by `kind`: input_scalar, slider_scalar, drag_scalar or the first of
// the two values of drag_scalar_n (the second must stay as it was).
template <typename T>
AnyField scalar_field(char const* name, ImGuiDataType type, T lo, T hi, int kind) {
    // The returned function outlives this call, so it holds everything by value: the shared
    // pointer keeps this 7 alive, and the addresses of `lo` and `hi` taken inside point at the
    // function's own copies.
    auto second = std::make_shared<T>(T(7));
    // Both elements are set anew every frame and the second is checked in that same frame. For
    // kinds 0 to 2, which edit a single value, it also shows that nothing was written past the
    // first element.
    return {name, static_cast<long double>(lo), static_cast<long double>(hi), [=](long double& v) {
                T x[2] = {static_cast<T>(v), *second};
                if (kind == 0) input_scalar("##v", type, x, &lo, &hi);
                if (kind == 1) slider_scalar("##v", type, x, &lo, &hi);
                if (kind == 2) drag_scalar("##v", type, x, 1.0f, &lo, &hi);
                if (kind == 3) drag_scalar_n("##v", type, x, 2, 1.0f, &lo, &hi);
                v = x[0];
                EXPECT_EQ(x[1], T(7)) << name << ": the second value is left alone";
            }};
}

// The counterpart of `scalar_field` for functions that take a typed pointer and carry their own
// limits. The limits are thus given twice, here for the expected result and again inside `draw`,
// and the two must agree. T is spelled out by the caller, so that plain literals such as 0 and
// 5000 convert to it.
template <typename T, typename Draw>
AnyField named_field(char const* name, T lo, T hi, Draw draw) {
    return {name, static_cast<long double>(lo), static_cast<long double>(hi), [=](long double& v) {
                T x = static_cast<T>(v);
                draw(&x);
                v = x;
            }};
}

// A number in scientific notation typed into every kind of field and every type of value is read
// whole and stops at the field's range, as a long number written out does: "1e3" is 1000 (inside
// or at the end of the range), "1e99" the range's top and "-1e99" its bottom. Whole-number fields
// once read the digits before the "e" only.
TEST(NumberFields, ScientificNotationIsReadWhole) {
    // The ranges differ on purpose in how they meet 1000: a slider of 0 to 5000 must give 1000
    // itself, a byte of 0 to 255 must give 255, and a drag of -2 to 2 must give 2. Where a range
    // reaches beyond 1e99, as for "double input", that number must arrive unchanged.
    std::vector<AnyField> fields = {
        named_field<float>("slider_float", 0, 5000, [](float* v) { slider_float("##v", v, 0, 5000); }),
        named_field<float>("drag_float", -2, 2, [](float* v) { drag_float("##v", v, 0.1f, -2, 2); }),
        named_field<int>("slider_int", -2000, 2000, [](int* v) { slider_int("##v", v, -2000, 2000); }),
        named_field<int>("drag_int", 0, 255, [](int* v) { drag_int("##v", v, 1.0f, 0, 255); }),
        named_field<int>("input_int", 1, 65535, [](int* v) { input_int("##v", v, 1, 65535); }),
        named_field<double>("input_double", 0.05, 8, [](double* v) { input_double("##v", v, 0.05, 8); }),
        named_field<int>("enter_int (a Memory watch)", -32768, 32767, [](int* v) { enter_int("##v", v, -32768, 32767); }),
        named_field<int>("enter_int byte", 0, 255, [](int* v) { enter_int("##v", v, 0, 255); }),
        named_field<double>("enter_double", -1e6, 1e6, [](double* v) { enter_double("##v", v, -1e6, 1e6); }),
        scalar_field<ImS8>("S8 input", ImGuiDataType_S8, -100, 100, 0),
        scalar_field<ImU8>("U8 input", ImGuiDataType_U8, 2, 200, 0),
        scalar_field<ImS16>("S16 input", ImGuiDataType_S16, -3000, 3000, 0),
        scalar_field<ImU16>("U16 input", ImGuiDataType_U16, 0, 60000, 0),
        scalar_field<ImS32>("S32 input", ImGuiDataType_S32, INT32_MIN, INT32_MAX, 0),
        scalar_field<ImU32>("U32 input", ImGuiDataType_U32, 5, 4000000000u, 0),
        scalar_field<ImS64>("S64 input", ImGuiDataType_S64, INT64_MIN, INT64_MAX, 0),
        scalar_field<ImU64>("U64 input", ImGuiDataType_U64, 0, UINT64_MAX, 0),
        scalar_field<float>("float input", ImGuiDataType_Float, -1e30f, 1e30f, 0),
        scalar_field<double>("double input", ImGuiDataType_Double, -1e300, 1e300, 0),
        scalar_field<ImS16>("S16 slider", ImGuiDataType_S16, -300, 300, 1),
        scalar_field<ImU32>("U32 slider", ImGuiDataType_U32, 0, 100000, 1),
        scalar_field<ImS64>("S64 slider", ImGuiDataType_S64, -5000, 5000, 1),
        scalar_field<ImS8>("S8 drag", ImGuiDataType_S8, -100, 100, 2),
        scalar_field<ImU64>("U64 drag", ImGuiDataType_U64, 0, 1000000, 2),
        scalar_field<double>("double drag", ImGuiDataType_Double, -10, 10, 2),
        scalar_field<ImS32>("S32 drag pair", ImGuiDataType_S32, -100, 5000, 3),
        scalar_field<float>("float drag pair", ImGuiDataType_Float, -1, 1, 3),
        // As the programs draw them: words around the number, a logarithmic slider, step buttons.
        named_field<float>("slider_float %.0f%%", 10, 300, [](float* v) { slider_float("##v", v, 10, 300, "%.0f%%"); }),
        named_field<float>("slider_float Volume %.2f", 0, 2, [](float* v) { slider_float("##v", v, 0, 2, "Volume %.2f"); }),
        named_field<float>("logarithmic slider_float", 0.1f, 4,
                           [](float* v) { slider_float("##v", v, 0.1f, 4, "%.2fx", ImGuiSliderFlags_Logarithmic); }),
        named_field<float>("drag_float %.2fx", 0.05f, 20, [](float* v) { drag_float("##v", v, 0.01f, 0.05f, 20, "%.2fx"); }),
        named_field<int>("slider_int %dx", 1, 8, [](int* v) { slider_int("##v", v, 1, 8, "%dx"); }),
        named_field<int>("drag_int_n tick %d", 0, 5000, [](int* v) { drag_int_n("##v", v, 1, 0.2f, 0, 5000, "tick %d"); }),
        named_field<int>("enter_int with steps (an animator duration)", 1, 9999,
                         [](int* v) { enter_int("##v", v, 1, 9999, 1, 6); }),
        named_field<double>("enter_double %.1f (a tracker BPM)", -DBL_MAX, DBL_MAX,
                            [](double* v) { enter_double("##v", v, -DBL_MAX, DBL_MAX, "%.1f"); }),
    };
    for (AnyField const& field : fields)
        for (char const* typed : {"1e3", "1e99", "-1e99"}) {
            HeadlessImGui ui;
            ImGui::GetIO().ConfigInputTrickleEventQueue = false;
            // Some ranges, such as -2 to 2, do not contain this start. That does not affect the
            // result, since the typed text replaces the value and no expected result is 7.
            long double v = 7;
            bool pair = field.name.find("pair") != std::string::npos;
            type_into(ui, [&] { field.draw(v); }, typed, pair ? 0.25f : 0.5f);
            // The expected value comes from the standard library reading the same text, then
            // clamped. For "U8 input" with its range of 2 to 200, "1e3" gives 200, "1e99" gives
            // 200 and "-1e99" gives 2.
            long double want = std::clamp(std::strtold(typed, nullptr), field.lo, field.hi);
            EXPECT_EQ(static_cast<double>(v), static_cast<double>(want)) << field.name << " typed " << typed;
        }
}

// A value already past the field's range, as a file may hold it, is shown as it is: drawn for some
// frames without a key or a click, the field reports no change and leaves the value alone (an
// input box once put it inside the range on its first frame).
TEST(NumberFields, AValuePastTheRangeIsKeptUntilTheUserChangesIt) {
    // `draw` shows one frame of the field on the given value and returns what the field reported
    // as its change.
    struct Field {
        char const* name;
        long double value;
        std::function<bool(long double&)> draw;
    };
    // Loads `v` into the typed variable, draws the field on it and copies the variable back
    // whatever the field reported, so that a field which alters its value without saying so is
    // caught as well.
    auto as = [](auto* x, long double& v, auto draw) {
        *x = static_cast<std::remove_pointer_t<decltype(x)>>(v);
        bool const changed = draw(x);
        v = *x;
        return changed;
    };
    // One variable for each type, shared by the fields below. `as` loads it before every draw, so
    // nothing is left over from the field tested before.
    int i = 0;
    double d = 0;
    float f = 0;
    ImU8 byte = 0;
    ImU8 const blo = 2, bhi = 200;
    Field const fields[] = {
        {"input_int above", 300, [&](long double& v) { return as(&i, v, [](int* x) { return input_int("##v", x, 1, 256, 1, 100); }); }},
        {"input_int below", -3, [&](long double& v) { return as(&i, v, [](int* x) { return input_int("##v", x, 0, 0, 1, 1); }); }},
        {"input_int hexadecimal", 0x1000, [&](long double& v) {
             return as(&i, v, [](int* x) { return input_int("##v", x, 0, 0xFF, 1, 16, ImGuiInputTextFlags_CharsHexadecimal); });
         }},
        {"input_scalar U8", 255, [&](long double& v) {
             return as(&byte, v, [&](ImU8* x) { return input_scalar("##v", ImGuiDataType_U8, x, &blo, &bhi, nullptr, nullptr, "%02X"); });
         }},
        {"input_double", 9, [&](long double& v) { return as(&d, v, [](double* x) { return input_double("##v", x, 0.05, 8); }); }},
        {"enter_int", 0, [&](long double& v) { return as(&i, v, [](int* x) { return enter_int("##v", x, 1, 9999, 1, 6); }); }},
        {"enter_double", -1, [&](long double& v) { return as(&d, v, [](double* x) { return enter_double("##v", x, 0, 10); }); }},
        {"slider_int", 99, [&](long double& v) { return as(&i, v, [](int* x) { return slider_int("##v", x, -48, 48); }); }},
        {"drag_int", -5, [&](long double& v) { return as(&i, v, [](int* x) { return drag_int("##v", x, 1.0f, 0, 255); }); }},
        {"slider_float", 3, [&](long double& v) { return as(&f, v, [](float* x) { return slider_float("##v", x, 0, 2); }); }},
        {"drag_int_n", 6000, [&](long double& v) { return as(&i, v, [](int* x) { return drag_int_n("##v", x, 1, 0.2f, 0, 5000); }); }},
    };
    for (Field const& field : fields) {
        HeadlessImGui ui;
        long double v = field.value;
        int changes = 0;
        for (int frame = 0; frame < 3; ++frame)
            ui.frame([&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::Begin("fields");
                // Counts the frames that reported a change. The value and the count are both
                // checked afterwards, as either could go wrong without the other.
                changes += field.draw(v);
                ImGui::End();
            });
        EXPECT_EQ(static_cast<double>(v), static_cast<double>(field.value)) << field.name;
        EXPECT_EQ(changes, 0) << field.name;
    }
}

// A hexadecimal field reads "e" as a digit, and a decimal one keeps what follows its number
// out: "2.9" is 2 in a whole-number field, and "12abc" 12.
TEST(NumberFields, OtherTextBesideTheNumber) {
    // `hex` picks the base. "1e99" is then 0x1E99, or 7833, which is over 0xFFE and stops there.
    // In decimal, "-2.9" loses its fraction toward zero and gives -2, an "e" without digits after
    // it is dropped, ".5e1" is 5, and "abc" holds no number, so the starting 7 stays.
    struct Case {
        char const* typed;
        bool hex;
        int want;
    } const cases[] = {{"1e3", true, 0x1E3}, {"1e99", true, 0xFFE}, {"2.9", false, 2}, {"-2.9", false, -2},
                       {"12abc", false, 12}, {"1e", false, 1},      {"abc", false, 7}, {".5e1", false, 5}};
    for (Case const& c : cases) {
        HeadlessImGui ui;
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        int v = 7;
        // The range reaches below zero so that "-2.9" can show its own result rather than the
        // lower limit.
        int const lo = -0xFFE, hi = 0xFFE;
        type_into(ui, [&] {
            if (c.hex)
                input_scalar("##v", ImGuiDataType_S32, &v, &lo, &hi, nullptr, nullptr, "%04X", ImGuiInputTextFlags_CharsHexadecimal);
            else
                input_int("##v", &v, lo, hi);
        }, c.typed);
        EXPECT_EQ(v, c.want) << c.typed;
    }
}

// A value that is not finite gives the fourth argument, infinity included: it is not pulled to the
// nearer limit of 255. A finite one is clamped, and the last line does the same with doubles.
TEST(NumberFields, ClampFinite) {
    EXPECT_EQ(clamp_finite(NAN, 1.0f, 255.0f, 7.0f), 7.0f);
    EXPECT_EQ(clamp_finite(INFINITY, 1.0f, 255.0f, 7.0f), 7.0f);
    EXPECT_EQ(clamp_finite(1000.0f, 1.0f, 255.0f, 7.0f), 255.0f);
    EXPECT_EQ(clamp_finite(-3.0, 0.05, 8.0, 1.0), 0.05);
}

// A number typed and then left with a click elsewhere or Tab, not Enter, is read whole too.
TEST(NumberFields, LeftWithoutEnterIsReadWhole) {
    for (char const* kind : {"input_int", "slider_int", "drag_int_n", "slider_float"})
        for (bool tab : {false, true}) {
            HeadlessImGui ui;
            ImGui::GetIO().ConfigInputTrickleEventQueue = false;
            int v = 7, pair[2] = {7, 7};
            float f = 7;
            // A std::string, because comparing two `char const*` with == would compare addresses
            // and not text.
            std::string const k = kind;
            ImVec2 at;
            auto draw = [&] {
                ui.frame([&] {
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImVec2(400, 200));
                    ImGui::Begin("fields");
                    if (k == "input_int") input_int("##v", &v, 0, 5000);
                    if (k == "slider_int") slider_int("##v", &v, 0, 5000);
                    if (k == "drag_int_n") drag_int_n("##v", pair, 2, 1, 0, 5000);
                    if (k == "slider_float") slider_float("##v", &f, 0, 5000);
                    // Read before the button is submitted; after it, the last item would be the
                    // button and the typing would go there.
                    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                    at = ImVec2(a.x + (b.x - a.x) * (k == "drag_int_n" ? 0.25f : 0.5f), (a.y + b.y) / 2);
                    ImGui::Button("next");
                    ImGui::End();
                });
            };
            draw();
            ImGuiIO& io = ImGui::GetIO();
            // Only the text goes in here; the branches below supply the way the field is left.
            testsupport::type_text_into_field(at, draw, "1e3");
            if (tab) {
                // The press needs a frame of its own to be seen before the release is queued; the
                // frames after the branches take in the release.
                io.AddKeyEvent(ImGuiKey_Tab, true);
                draw();
                io.AddKeyEvent(ImGuiKey_Tab, false);
            } else {
                // A spot near the lower right corner of the 400 by 200 window, clear of the field
                // and the button at its top. The mouse moves there one frame ahead of the press,
                // so that the click lands on what is under the new position.
                io.AddMousePosEvent(390, 190);
                draw();
                io.AddMouseButtonEvent(0, true);
                draw();
                io.AddMouseButtonEvent(0, false);
            }
            // The first of these frames takes in the queued release; the others give the field
            // time to finish and store its value.
            for (int i = 0; i < 3; ++i) draw();
            float const got = k == "drag_int_n" ? pair[0] : k == "slider_float" ? f : v;
            EXPECT_EQ(got, 1000) << kind << (tab ? " left with Tab" : " left with a click");
        }
}

// A slider or drag typed into and then dragged with the mouse follows the mouse, as a field
// never typed into does: the text typed earlier is not read again when the drag ends, nor while
// it moves the value (ImGui keeps that text after the field is left).
TEST(NumberFields, AFieldTypedIntoStillDrags) {
    struct Kind {
        char const* name;
        bool absolute;  // a slider: the mouse's place gives the value; a drag moves it by its motion
        std::function<void(float&)> draw;
    };
    // Fits a function drawing on an int to the float that every kind shares here. Whole numbers up
    // to 5000 are exact in a float, so the round trip changes nothing.
    auto as_int = [](auto draw) {
        return [=](float& v) {
            int x = static_cast<int>(v);
            draw(&x);
            v = static_cast<float>(x);
        };
    };
    Kind const kinds[] = {
        {"slider_int", true, as_int([](int* x) { slider_int("##v", x, 0, 5000); })},
        {"slider_float", true, [](float& v) { slider_float("##v", &v, 0, 5000); }},
        {"logarithmic slider_float", true,
         [](float& v) { slider_float("##v", &v, 0.1f, 5000, "%.2fx", ImGuiSliderFlags_Logarithmic); }},
        {"slider_scalar S16", true, [](float& v) {
             ImS16 x = static_cast<ImS16>(v);
             ImS16 const lo = 0, hi = 5000;
             slider_scalar("##v", ImGuiDataType_S16, &x, &lo, &hi);
             v = x;
         }},
        {"drag_int", false, as_int([](int* x) { drag_int("##v", x, 10, 0, 5000); })},
        {"drag_float", false, [](float& v) { drag_float("##v", &v, 10, 0, 5000); }},
        {"drag_int_n", false, as_int([](int* x) {
             // The second value is made anew each frame, since only the first one is dragged and
             // compared.
             int pair[2] = {*x, 7};
             drag_int_n("##v", pair, 2, 10, 0, 5000);
             *x = pair[0];
         })},
    };
    for (Kind const& k : kinds) {
        // Set by the run with the empty text and compared against by the two runs after it, which
        // is why "" has to stay first in the list.
        float untouched_end = 0, untouched_moved = 0;  // the same drag of a field never typed into
        for (char const* typed : {"", "2000", "1e3"}) {
            HeadlessImGui ui;
            ImGui::GetIO().ConfigInputTrickleEventQueue = false;
            float v = 7;
            ImVec2 a, b;
            auto draw = [&] {
                ui.frame([&] {
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImVec2(400, 200));
                    ImGui::Begin("fields");
                    k.draw(v);
                    a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                    ImGui::End();
                });
            };
            draw();
            // Taken from the frame just drawn. The rectangle is measured again every frame, but
            // the height used for the mouse stays fixed through the whole drag.
            float const across = std::string(k.name) == "drag_int_n" ? 0.25f : 0.5f, y = (a.y + b.y) / 2;
            if (*typed) testsupport::type_into_field(ImVec2(a.x + (b.x - a.x) * across, y), draw, typed);
            // `start` is taken after the typing, so it is 7, 2000 or 1000. The drag begins at half
            // of `across`, a quarter of the way along a single field and an eighth along a pair,
            // which leaves room to move right.
            float const start = v, x0 = a.x + (b.x - a.x) * across / 2;
            ImGuiIO& io = ImGui::GetIO();
            // The mouse arrives in one frame and presses in the next, so the field is already
            // under it when the button goes down.
            io.AddMousePosEvent(x0, y);
            draw();
            io.AddMouseButtonEvent(0, true);
            draw();
            // Fifty pixels in five frames rather than one jump, so that old text read again during
            // the movement would disturb the result.
            for (int i = 1; i <= 5; ++i) {
                io.AddMousePosEvent(x0 + 10 * i, y);
                draw();
            }
            io.AddMouseButtonEvent(0, false);
            // More than the one frame that sees the release, so that old text applied late, after
            // the drag has ended, would still show in `v`.
            for (int i = 0; i < 3; ++i) draw();
            if (!*typed) {
                untouched_end = v;
                untouched_moved = v - start;
                // Without a real movement the comparisons below could agree while showing nothing.
                ASSERT_NE(untouched_moved, 0) << k.name << ": the drag moves nothing";
                continue;
            }
            // A slider must end at the same value wherever it started, so the ends are compared. A
            // drag adds to its start: if the movement is worth d, the untouched field ends at 7 +
            // d and the one typed to 2000 at 2000 + d, so the differences are compared.
            if (k.absolute) {
                EXPECT_EQ(v, untouched_end) << k.name << " typed " << typed << " (" << start << "), then dragged";
            } else {
                EXPECT_EQ(v - start, untouched_moved) << k.name << " typed " << typed << " (" << start << "), then dragged";
            }
        }
    }
}

}  // namespace
