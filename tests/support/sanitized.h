// The sanitizer this test program was built with (scripts/test.sh with KYX_SANITIZE), for the
// few tests that cannot hold under one: they skip, saying why, instead of passing without
// their check.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// The sanitizer's name, and the variable its options are read from.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr char const* BUILD_SANITIZER = "AddressSanitizer";
inline constexpr char const* SANITIZER_OPTIONS = "ASAN_OPTIONS";
#elif defined(__SANITIZE_THREAD__)
inline constexpr char const* BUILD_SANITIZER = "ThreadSanitizer";
inline constexpr char const* SANITIZER_OPTIONS = "TSAN_OPTIONS";
#else
inline constexpr char const* BUILD_SANITIZER = nullptr;
inline constexpr char const* SANITIZER_OPTIONS = nullptr;
#endif

}  // namespace testsupport

// Skips the running test in a sanitized build; `why` says what the sanitizer takes from it.
#define SKIP_WHEN_SANITIZED(why)                                                                  \
    do {                                                                                          \
        if (testsupport::BUILD_SANITIZER)                                                         \
            GTEST_SKIP() << "built with " << testsupport::BUILD_SANITIZER << ", which " << why; \
    } while (0)
