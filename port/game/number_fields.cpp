#include "game/number_fields.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// ImGui clamps a Ctrl+click entry (ClampOnInput) before a wrapper could look at it, which takes
// "inf" to the end of the range. The wrappers ask for the rest of AlwaysClamp and clamp typed
// values themselves, once they know them finite.
constexpr ImGuiSliderFlags CLAMP = ImGuiSliderFlags_ClampZeroRange;

// After an ImGui call on `v`: a float or double that is not finite (typed as "nan" or "inf")
// is put back to `before`; any other value is clamped to [min, max]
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

// The decimal number at the start of `text` (after blanks): sign, digits with an optional
// fraction, an optional exponent. False when the text starts with no such number ("nan", "inf",
// "-"); a number past long double's range reads as an infinity of its sign.
bool read_decimal(char const* text, long double& out) {
    char const* c = text;
    while (*c == ' ' || *c == '\t') ++c;
    char const* start = c;
    if (*c == '+' || *c == '-') ++c;
    auto digit = [](char d) { return d >= '0' && d <= '9'; };
    char const* mantissa = c;
    while (digit(*c)) ++c;
    bool whole = c > mantissa;
    if (*c == '.' && (whole || digit(c[1]))) {
        ++c;
        while (digit(*c)) ++c;
    } else if (!whole) {
        return false;
    }
    if (*c == 'e' || *c == 'E') {
        char const* e = c + 1;
        if (*e == '+' || *e == '-') ++e;
        if (digit(*e)) {
            c = e;
            while (digit(*c)) ++c;
        }
    }
    out = std::strtold(std::string(start, c).c_str(), nullptr);  // no hexadecimal, no "inf": not in the copy
    return true;
}

// `x` written into a `T`, stopped at the ends of its range; whole numbers drop the fraction.
template <typename T>
void put(void* v, long double x) {
    long double const lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
    x = std::clamp(x, lo, hi);
    *static_cast<T*>(v) = static_cast<T>(std::numeric_limits<T>::is_integer ? std::trunc(x) : x);
}

// The field whose text was being typed in, in which context and frame (ImGui has one active
// item at a time).
struct TypingField {
    ImGuiContext* context = nullptr;
    ImGuiID id = 0;
    int frame = 0;
};
TypingField g_typing;

// ImGui reads what is typed into a number field with sscanf and the field's format: an integer
// field stops at an exponent ("1e99" reads as 1), and a float takes a number past its range as
// an infinity. Where a field's text is being typed in (or was, until this frame's Enter or
// click elsewhere) and ImGui applied it, a decimal number in it is read whole here instead and
// stops at the end of the type it went past; settle then clamps it to the field's range. ImGui
// keeps a slider's or drag's typed text after it is left, and hands it on again when a later
// drag of it ends: only text typed in this frame, or in the last one when the field was left
// since, is read.
class Typed {
public:
    // Before the ImGui call for item `id`; `temp_input`: a slider or drag, typed into after a
    // Ctrl+click, which shows the number without the format's decorations.
    Typed(ImGuiID id, bool temp_input) : id_(id), temp_input_(temp_input) {
        ImGuiContext& g = *GImGui;
        typing_ = g.ActiveId == id && (!temp_input || g.TempInputId == id) && g.InputTextState.ID == id;
        bool const was_typing = g_typing.context == &g && g_typing.id == id && g_typing.frame == g.FrameCount - 1;
        // A field left since the last frame hands ImGui its last text now.
        if (!typing_ && was_typing && g.InputTextDeactivatedState.ID == id && g.DeactivatedItemData.ID == id &&
            !g.InputTextDeactivatedState.TextA.empty())
            left_ = std::string(g.InputTextDeactivatedState.TextA.Data);
        has_left_ = !left_.empty();
        if (typing_) g_typing = {&g, id, g.FrameCount};
    }
    // After the call: when the text ImGui applied holds a decimal number of a decimal format,
    // writes it into `v` (a field of `type`, `before` its value before the call). True when `v`
    // changed.
    bool apply(ImGuiDataType type, void* v, void const* before, char const* format) const {
        std::string text;
        if (has_left_)
            text = left_;
        else if (ImGuiInputTextState* s = ImGui::GetInputTextState(id_); s && typing_)
            text.assign(s->TextA.Data, static_cast<size_t>(s->TextLen));
        else
            return false;
        ImGuiDataTypeInfo const* info = ImGui::DataTypeGetInfo(type);
        if (!format || !*format) format = info->PrintFmt;
        char const* start = ImParseFormatFindStart(format);
        if (*start != '%') return false;
        char const conversion = ImParseFormatFindEnd(start)[-1];
        bool const real = type == ImGuiDataType_Float || type == ImGuiDataType_Double;
        if (!std::strchr(real ? "fFeEgGaA" : "diu", conversion)) return false;
        // ImGui applies the text when it differs from the value as the field shows it.
        char shown[64], trimmed[32];
        if (temp_input_) {
            char const* f = ImParseFormatTrimDecorations(format, trimmed, sizeof trimmed);
            ImGui::DataTypeFormatString(shown, sizeof shown, type, before, *f ? f : info->PrintFmt);
            ImStrTrimBlanks(shown);
        } else {
            ImGui::DataTypeFormatString(shown, sizeof shown, type, before, format);
        }
        long double x = 0;
        if (text == shown || !read_decimal(text.c_str(), x)) return false;
        unsigned char old[8];
        std::memcpy(old, v, info->Size);
        switch (type) {
        case ImGuiDataType_S8: put<ImS8>(v, x); break;
        case ImGuiDataType_U8: put<ImU8>(v, x); break;
        case ImGuiDataType_S16: put<ImS16>(v, x); break;
        case ImGuiDataType_U16: put<ImU16>(v, x); break;
        case ImGuiDataType_S32: put<ImS32>(v, x); break;
        case ImGuiDataType_U32: put<ImU32>(v, x); break;
        case ImGuiDataType_S64: put<ImS64>(v, x); break;
        case ImGuiDataType_U64: put<ImU64>(v, x); break;
        case ImGuiDataType_Float: put<float>(v, x); break;
        case ImGuiDataType_Double: put<double>(v, x); break;
        default: return false;
        }
        return std::memcmp(old, v, info->Size) != 0;
    }

private:
    ImGuiID id_;
    bool temp_input_;
    bool typing_ = false;
    std::string left_;
    bool has_left_ = false;
};

// A field of an integer type narrower than 64 bits is drawn on 64-bit copies of its values and
// bounds, so that ImGui reads what is typed or pasted whole (a number past 64 bits reads as the
// end it went past) and the clamp to [min, max] sees the real number, not one wrapped into the
// type. Decimal formats read signed ("-1" in an unsigned field is below its range); hexadecimal
// and octal ones read unsigned when the range has no negative values. The 64-bit types read as
// themselves: there a number past the type reads as its end.
class Wide {
public:
    // False when `type` is not an integer type narrower than 64 bits, or `format` is not one
    // integer conversion; the field is then drawn on the values themselves.
    bool take(ImGuiDataType type, void* v, int count, void const* min, void const* max, char const* format) {
        if (type > ImGuiDataType_U32 || !widen(format ? format : ImGui::DataTypeGetInfo(type)->PrintFmt)) return false;
        type_ = type;
        v_ = v;
        lo_ = read(min);
        hi_ = read(max);
        if (std::min(lo_, hi_) < 0) unsigned_ = false;
        size_t const size = ImGui::DataTypeGetInfo(type)->Size;
        for (int i = 0; i < std::max(count, 0); ++i) values_.push_back(read(static_cast<char*>(v) + i * size));
        return true;
    }
    ImGuiDataType type() const { return unsigned_ ? ImGuiDataType_U64 : ImGuiDataType_S64; }
    char const* format() const { return format_.c_str(); }
    long long* values() { return values_.data(); }
    long long const* min() const { return &lo_; }
    long long const* max() const { return &hi_; }
    // A step button's amount in 64 bits (kept here for the call), or null.
    long long const* step(void const* step, int which) {
        if (!step) return nullptr;
        steps_[which] = read(step);
        return &steps_[which];
    }
    // Writes the values back into the field's type (the wide field kept them inside [min, max],
    // which the type holds) and passes the wide field's answer on.
    bool put(bool changed) {
        size_t const size = ImGui::DataTypeGetInfo(type_)->Size;
        for (size_t i = 0; i < values_.size(); ++i) write(static_cast<char*>(v_) + i * size, values_[i]);
        return changed;
    }

private:
    // `format` with its conversion made 64-bit ("%d" -> "%lld", "%u" -> "%lld", "%02X" -> "%02llX").
    bool widen(char const* format) {
        char const* start = ImParseFormatFindStart(format);
        if (*start != '%') {
            format_ = format;
            return true;
        }
        char const* end = ImParseFormatFindEnd(start);
        char conversion = end[-1];
        if (!std::strchr("diuxXo", conversion)) return false;
        unsigned_ = conversion != 'd' && conversion != 'i' && conversion != 'u';
        if (conversion == 'u') conversion = 'd';
        format_.assign(format, start);
        for (char const* c = start; c < end - 1; ++c)
            if (!std::strchr("hljztLIqw", *c)) format_ += *c;
        format_ += "ll";
        format_ += conversion;
        format_ += end;
        return true;
    }
    long long read(void const* p) const {
        switch (type_) {
            case ImGuiDataType_S8: return *static_cast<ImS8 const*>(p);
            case ImGuiDataType_U8: return *static_cast<ImU8 const*>(p);
            case ImGuiDataType_S16: return *static_cast<ImS16 const*>(p);
            case ImGuiDataType_U16: return *static_cast<ImU16 const*>(p);
            case ImGuiDataType_S32: return *static_cast<ImS32 const*>(p);
            default: return *static_cast<ImU32 const*>(p);
        }
    }
    void write(void* p, long long v) const {
        switch (type_) {
            case ImGuiDataType_S8: *static_cast<ImS8*>(p) = static_cast<ImS8>(v); break;
            case ImGuiDataType_U8: *static_cast<ImU8*>(p) = static_cast<ImU8>(v); break;
            case ImGuiDataType_S16: *static_cast<ImS16*>(p) = static_cast<ImS16>(v); break;
            case ImGuiDataType_U16: *static_cast<ImU16*>(p) = static_cast<ImU16>(v); break;
            case ImGuiDataType_S32: *static_cast<ImS32*>(p) = static_cast<ImS32>(v); break;
            default: *static_cast<ImU32*>(p) = static_cast<ImU32>(v); break;
        }
    }

    ImGuiDataType type_ = ImGuiDataType_S32;
    void* v_ = nullptr;
    std::string format_;
    bool unsigned_ = false;
    long long lo_ = 0, hi_ = 0, steps_[2] = {};
    std::vector<long long> values_;
};

}  // namespace

bool slider_scalar(char const* label, ImGuiDataType type, void* v, void const* min,
                   void const* max, char const* format, ImGuiSliderFlags flags) {
    if (Wide w; w.take(type, v, 1, min, max, format))
        return w.put(slider_scalar(label, w.type(), w.values(), w.min(), w.max(), w.format(), flags));
    unsigned char before[8];
    std::memcpy(before, v, ImGui::DataTypeGetInfo(type)->Size);
    flags = (flags | CLAMP) & ~ImGuiSliderFlags_ClampOnInput;
    Typed const typed(ImGui::GetID(label), true);
    bool edited = ImGui::SliderScalar(label, type, v, min, max, format, flags);
    edited |= typed.apply(type, v, before, format);
    return edited && settle(type, v, before, min, max);
}

bool drag_scalar(char const* label, ImGuiDataType type, void* v, float speed, void const* min,
                 void const* max, char const* format, ImGuiSliderFlags flags) {
    if (Wide w; w.take(type, v, 1, min, max, format))
        return w.put(drag_scalar(label, w.type(), w.values(), speed, w.min(), w.max(), w.format(), flags));
    unsigned char before[8];
    std::memcpy(before, v, ImGui::DataTypeGetInfo(type)->Size);
    flags = (flags | CLAMP) & ~ImGuiSliderFlags_ClampOnInput;
    Typed const typed(ImGui::GetID(label), true);
    bool edited = ImGui::DragScalar(label, type, v, speed, min, max, format, flags);
    edited |= typed.apply(type, v, before, format);
    return edited && settle(type, v, before, min, max);
}

bool drag_scalar_n(char const* label, ImGuiDataType type, void* v, int count, float speed, void const* min,
                   void const* max, char const* format, ImGuiSliderFlags flags) {
    if (Wide w; w.take(type, v, count, min, max, format))
        return w.put(drag_scalar_n(label, w.type(), w.values(), count, speed, w.min(), w.max(), w.format(), flags));
    size_t const size = ImGui::DataTypeGetInfo(type)->Size;
    auto* values = static_cast<unsigned char*>(v);
    std::vector<unsigned char> before(values, values + size * size_t(std::max(count, 0)));
    flags = (flags | CLAMP) & ~ImGuiSliderFlags_ClampOnInput;
    // Each value is a drag of its own, with the ID ImGui gives it inside the label's.
    std::vector<Typed> typed;
    ImGui::PushID(label);
    for (int i = 0; i < count; ++i) {
        ImGui::PushID(i);
        typed.emplace_back(ImGui::GetID(""), true);
        ImGui::PopID();
    }
    ImGui::PopID();
    bool changed = ImGui::DragScalarN(label, type, v, count, speed, min, max, format, flags);
    for (int i = 0; i < count; ++i) changed |= typed[size_t(i)].apply(type, values + size * size_t(i), &before[size * size_t(i)], format);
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
    if (Wide w; w.take(type, v, 1, min, max, format))
        return w.put(input_scalar(label, w.type(), w.values(), w.min(), w.max(), w.step(step, 0),
                                  w.step(step_fast, 1), w.format(), flags));
    unsigned char before[8];
    std::memcpy(before, v, ImGui::DataTypeGetInfo(type)->Size);
    Typed const typed(ImGui::GetID(label), false);
    bool edited = ImGui::InputScalar(label, type, v, step, step_fast, format, flags);
    edited |= typed.apply(type, v, before, format);
    return edited && settle(type, v, before, min, max);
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
