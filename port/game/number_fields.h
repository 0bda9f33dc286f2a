// Number fields that keep their value inside the range they show. ImGui's sliders and drags let
// a Ctrl+click type any value; these clamp what is typed as well as what is dragged. A number
// typed or pasted is read whole, in scientific notation too ("1e3" is 1000 in any field), and
// one past the range, or past what the field's type holds, stops at the end it went past; text
// that is no number ("nan", "inf") leaves the value as it was. A whole-number field drops a
// fraction. A value that is already outside the range (as a file may hold it) is shown as it is
// and kept until the user changes it. Each returns true when the value changed, as the ImGui
// call it wraps does.
#pragma once

#include "game/clamp_finite.h"

#include <imgui.h>

bool slider_float(char const* label, float* v, float min, float max, char const* format = "%.3f",
                  ImGuiSliderFlags flags = 0);
bool slider_int(char const* label, int* v, int min, int max, char const* format = "%d",
                ImGuiSliderFlags flags = 0);
bool drag_float(char const* label, float* v, float speed, float min, float max,
                char const* format = "%.3f", ImGuiSliderFlags flags = 0);
bool drag_int(char const* label, int* v, float speed, int min, int max, char const* format = "%d",
              ImGuiSliderFlags flags = 0);
// Any ImGui data type; `min` and `max` point at values of that type.
bool slider_scalar(char const* label, ImGuiDataType type, void* v, void const* min, void const* max,
                   char const* format = nullptr, ImGuiSliderFlags flags = 0);
bool drag_scalar(char const* label, ImGuiDataType type, void* v, float speed, void const* min,
                 void const* max, char const* format = nullptr, ImGuiSliderFlags flags = 0);
// `count` values of one type side by side (as ImGui's DragInt2 .. DragScalarN), each kept inside
// [min, max]; a component typed as a value that is not finite keeps what it was.
bool drag_scalar_n(char const* label, ImGuiDataType type, void* v, int count, float speed, void const* min,
                   void const* max, char const* format = nullptr, ImGuiSliderFlags flags = 0);
bool drag_int_n(char const* label, int* v, int count, float speed, int min, int max, char const* format = "%d",
                ImGuiSliderFlags flags = 0);
// Input boxes with step buttons, kept inside [min, max].
bool input_int(char const* label, int* v, int min, int max, int step = 1, int step_fast = 100,
               ImGuiInputTextFlags flags = 0);
bool input_double(char const* label, double* v, double min, double max, double step = 0,
                  double step_fast = 0, char const* format = "%.6f", ImGuiInputTextFlags flags = 0);
// An input box of any ImGui data type, with step buttons when `step` is given; `min`, `max` and
// the steps point at values of that type.
bool input_scalar(char const* label, ImGuiDataType type, void* v, void const* min, void const* max,
                  void const* step = nullptr, void const* step_fast = nullptr, char const* format = nullptr,
                  ImGuiInputTextFlags flags = 0);
