// Number fields that take a typed value when Enter is pressed, as a text field with
// ImGuiInputTextFlags_EnterReturnsTrue does (ImGui's number inputs refuse that flag). While the
// field is being typed in it shows what is typed and the caller's value stays; Escape or leaving
// the field otherwise drops what was typed. The step buttons change the value at once. Values
// are kept in [min, max] by the number_fields wrappers; true when the value changed.
#pragma once

#include <imgui.h>

bool enter_int(char const* label, int* v, int min, int max, int step = 0, int step_fast = 0,
               ImGuiInputTextFlags flags = 0);
bool enter_double(char const* label, double* v, double min, double max, char const* format = "%.6f");
