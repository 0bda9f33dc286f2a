// Dear ImGui's own checks (IM_ASSERT), in the ImGui objects that test suites may link in place
// of the programs' build, where the checks are off: a failed check fails the running test with
// ImGui's condition, file and line, and the frame goes on.
#pragma once

void imgui_check_failed(char const* condition, char const* file, int line);

#define IM_ASSERT(_EXPR) ((_EXPR) ? (void)0 : imgui_check_failed(#_EXPR, __FILE__, __LINE__))
