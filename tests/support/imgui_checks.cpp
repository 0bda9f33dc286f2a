/*
 * Turns a failed ImGui assertion into a non-fatal GoogleTest failure and returns, so the code
 * after the assertion still runs.
 */
#include "support/imgui_checks.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

// Each failed check once per test and window, naming the window being drawn.
void imgui_check_failed(char const* condition, char const* file, int line) {
    // Kept for the whole process, so a check failing every frame reports once; test and window
    // names are copied because their owners may go first, while the file is compared by pointer.
    static std::set<std::tuple<std::string, std::string, char const*, int>> seen;
    testing::TestInfo const* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "";
    ImGuiContext* g = ImGui::GetCurrentContext();
    // A check can fail with no context or outside any window.
    char const* window = g && g->CurrentWindow ? g->CurrentWindow->Name : "(none)";
    if (!seen.emplace(name, window, file, line).second) return;
    ADD_FAILURE_AT(file, line) << "ImGui check failed: " << condition << " (window " << window << ")";
}
