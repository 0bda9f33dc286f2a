#include "game/number_fields.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// ImGui clamps a Ctrl+click entry (ClampOnInput) before a wrapper could look at it, which takes
// "inf" to the end of the range. The wrappers ask for the rest of AlwaysClamp and clamp typed
// values themselves, once they know them finite.
constexpr ImGuiSliderFlags CLAMP = ImGuiSliderFlags_ClampZeroRange;

// After an ImGui call on `v`: a float or double that is not finite (nan, an infinity, a number
// too large for the type) is put back to `before`; any other value is clamped to [min, max]
// (the bounds swapped when min > max, as ImGui does). True when `v` then differs from `before`.
bool settle(ImGuiDataType type, void* v, void const* before, void const* min, void const* max) {
    size_t const size = ImGui::DataTypeGetInfo(type)->Size;
    bool finite = type == ImGuiDataType_Float    ? std::isfinite(*static_cast<float*>(v))
                  : type == ImGuiDataType_Double ? std::isfinite(*static_cast<double*>(v))
                                                 : true;
    if (!finite) {
        std::memcpy(v, before, size);
        return false;
    }
    if (ImGui::DataTypeCompare(type, min, max) > 0) std::swap(min, max);
    ImGui::DataTypeClamp(type, v, min, max);
    return std::memcmp(v, before, size) != 0;
}

}  // namespace

bool slider_scalar(char const* label, ImGuiDataType type, void* v, void const* min,
                   void const* max, char const* format, ImGuiSliderFlags flags) {
    unsigned char before[8];
    std::memcpy(before, v, ImGui::DataTypeGetInfo(type)->Size);
    flags = (flags | CLAMP) & ~ImGuiSliderFlags_ClampOnInput;
    return ImGui::SliderScalar(label, type, v, min, max, format, flags) && settle(type, v, before, min, max);
}

bool drag_scalar(char const* label, ImGuiDataType type, void* v, float speed, void const* min,
                 void const* max, char const* format, ImGuiSliderFlags flags) {
    unsigned char before[8];
    std::memcpy(before, v, ImGui::DataTypeGetInfo(type)->Size);
    flags = (flags | CLAMP) & ~ImGuiSliderFlags_ClampOnInput;
    return ImGui::DragScalar(label, type, v, speed, min, max, format, flags) && settle(type, v, before, min, max);
}

bool drag_scalar_n(char const* label, ImGuiDataType type, void* v, int count, float speed, void const* min,
                   void const* max, char const* format, ImGuiSliderFlags flags) {
    size_t const size = ImGui::DataTypeGetInfo(type)->Size;
    auto* values = static_cast<unsigned char*>(v);
    std::vector<unsigned char> before(values, values + size * size_t(std::max(count, 0)));
    flags = (flags | CLAMP) & ~ImGuiSliderFlags_ClampOnInput;
    bool const changed = ImGui::DragScalarN(label, type, v, count, speed, min, max, format, flags);
    bool kept = false;
    for (size_t at = 0; changed && at < before.size(); at += size)
        if (std::memcmp(values + at, &before[at], size) != 0)
            kept |= settle(type, values + at, before.data() + at, min, max);
    return kept;
}

bool drag_int_n(char const* label, int* v, int count, float speed, int min, int max, char const* format,
                ImGuiSliderFlags flags) {
    return drag_scalar_n(label, ImGuiDataType_S32, v, count, speed, &min, &max, format, flags);
}

bool slider_float(char const* label, float* v, float min, float max, char const* format,
                  ImGuiSliderFlags flags) {
    return slider_scalar(label, ImGuiDataType_Float, v, &min, &max, format, flags);
}

bool slider_int(char const* label, int* v, int min, int max, char const* format,
                ImGuiSliderFlags flags) {
    return slider_scalar(label, ImGuiDataType_S32, v, &min, &max, format, flags);
}

bool drag_float(char const* label, float* v, float speed, float min, float max,
                char const* format, ImGuiSliderFlags flags) {
    return drag_scalar(label, ImGuiDataType_Float, v, speed, &min, &max, format, flags);
}

bool drag_int(char const* label, int* v, float speed, int min, int max, char const* format,
              ImGuiSliderFlags flags) {
    return drag_scalar(label, ImGuiDataType_S32, v, speed, &min, &max, format, flags);
}

bool input_scalar(char const* label, ImGuiDataType type, void* v, void const* min, void const* max,
                  void const* step, void const* step_fast, char const* format, ImGuiInputTextFlags flags) {
    unsigned char before[8];
    std::memcpy(before, v, ImGui::DataTypeGetInfo(type)->Size);
    ImGui::InputScalar(label, type, v, step, step_fast, format, flags);
    return settle(type, v, before, min, max);
}

bool input_int(char const* label, int* v, int min, int max, int step, int step_fast,
               ImGuiInputTextFlags flags) {
    char const* format = (flags & ImGuiInputTextFlags_CharsHexadecimal) ? "%08X" : "%d";
    return input_scalar(label, ImGuiDataType_S32, v, &min, &max, step > 0 ? &step : nullptr,
                        step_fast > 0 ? &step_fast : nullptr, format, flags);
}

bool input_double(char const* label, double* v, double min, double max, double step,
                  double step_fast, char const* format, ImGuiInputTextFlags flags) {
    return input_scalar(label, ImGuiDataType_Double, v, &min, &max, step > 0 ? &step : nullptr,
                        step_fast > 0 ? &step_fast : nullptr, format, flags);
}
