// Number fields typed into with Ctrl+click: what is typed past the range, or is not a number,
// never reaches the value.
#include "game/number_fields.h"

#include "game/imgui_support.h"
#include "support/imgui_typing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using gametest::HeadlessImGui;

// Draws `field` in a window, then types `text` into it at `across` of its width (the first of
// several values side by side lies left of the middle).
void type_into(HeadlessImGui& ui, std::function<void()> const& field, char const* text, float across = 0.5f) {
    ImVec2 centre;
    auto draw = [&] {
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 200));
            ImGui::Begin("fields");
            field();
            ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            centre = ImVec2(a.x + (b.x - a.x) * across, (a.y + b.y) / 2);
            ImGui::End();
        });
    };
    draw();
    testsupport::type_into_field(centre, draw, text);
}

TEST(NumberFields, TypedValuesStayInTheRange) {
    struct Case {
        char const* field;
        std::string typed;
        float start, want;
    };
    Case const cases[] = {
        {"slider_float", "1000", 1.0f, 2.0f},   {"slider_float", "-5", 1.0f, 0.0f},
        {"slider_float", "nan", 1.5f, 1.5f},    {"slider_float", "0.25", 1.0f, 0.25f},
        {"slider_float", "-inf", 1.5f, 1.5f},   {"slider_float", "1e39", 1.5f, 1.5f},  // past a float
        {"drag_float", "inf", 1.0f, 1.0f},      {"drag_float", "nan", 0.5f, 0.5f},
        {"drag_float", "7", 0.5f, 2.0f},
        {"slider_int", "99", 3, 31},            {"slider_int", "-1", 3, 0},
        {"drag_int", "300", 10, 255},           {"input_int", "70000", 1, 65535},
        {"input_double", "nan", 2.0f, 2.0f},    {"input_double", "1e9", 1.0f, 8.0f},
        {"input_double", "inf", 2.0f, 2.0f},    {"input_double", "1e999", 2.0f, 2.0f},
        {"input_scalar", "1234", 0x254, 0xFFE}, {"input_scalar", "7F", 0x254, 0x7F},  // hexadecimal
        {"drag_int_n", "300", 10, 255},         {"drag_int_n", "-300", 10, -100},
        {"drag_scalar_n", "nan", 0.5f, 0.5f},   {"drag_scalar_n", "5", 0.5f, 2.0f},
        {"drag_scalar_n", "-inf", 0.5f, 0.5f},
    };
    for (Case const& c : cases) {
        HeadlessImGui ui;
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        float f = c.start, f2[2] = {c.start, c.start};
        int i = static_cast<int>(c.start), i2[2] = {i, i};
        double d = c.start;
        std::string name = c.field;
        auto field = [&] {
            if (name == "slider_float") slider_float("##v", &f, 0.0f, 2.0f);
            if (name == "drag_float") drag_float("##v", &f, 0.1f, 0.0f, 2.0f);
            if (name == "slider_int") slider_int("##v", &i, 0, 31);
            if (name == "drag_int") drag_int("##v", &i, 1.0f, 0, 255);
            if (name == "input_int") input_int("##v", &i, 1, 65535, 0);
            if (name == "input_double") input_double("##v", &d, 0.05, 8.0);
            int const lo = 0, hi = 0xFFE, step = 1;
            if (name == "input_scalar")
                input_scalar("##v", ImGuiDataType_S32, &i, &lo, &hi, &step, nullptr, "%04X",
                             ImGuiInputTextFlags_CharsHexadecimal);
            if (name == "drag_int_n") drag_int_n("##v", i2, 2, 1.0f, -100, 255);
            float flo = 0.0f, fhi = 2.0f;
            if (name == "drag_scalar_n") drag_scalar_n("##v", ImGuiDataType_Float, f2, 2, 0.1f, &flo, &fhi, "%.3f");
        };
        bool pair = name.back() == 'n';
        type_into(ui, field, c.typed.c_str(), pair ? 0.25f : 0.5f);
        if (pair) {
            EXPECT_EQ(name == "drag_int_n" ? float(i2[1]) : f2[1], c.start)
                << c.field << " typed " << c.typed << ": the second value is left alone";
            i = i2[0];
            f = f2[0];
        }
        bool is_int = name.find("int") != std::string::npos || name == "input_scalar";
        float got = is_int ? static_cast<float>(i) : name == "input_double" ? static_cast<float>(d) : f;
        EXPECT_TRUE(std::isfinite(got)) << c.field << " typed " << c.typed;
        EXPECT_FLOAT_EQ(got, c.want) << c.field << " typed " << c.typed;
    }
}

TEST(NumberFields, ClampFinite) {
    EXPECT_EQ(clamp_finite(NAN, 1.0f, 255.0f, 7.0f), 7.0f);
    EXPECT_EQ(clamp_finite(INFINITY, 1.0f, 255.0f, 7.0f), 7.0f);
    EXPECT_EQ(clamp_finite(1000.0f, 1.0f, 255.0f, 7.0f), 255.0f);
    EXPECT_EQ(clamp_finite(-3.0, 0.05, 8.0, 1.0), 0.05);
}

}  // namespace
