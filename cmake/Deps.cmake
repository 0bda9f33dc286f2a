# Third-party code: SDL 3 as an installed package, Dear ImGui and ymfm compiled from the
# sources that the set-up script took from their Debian source packages.
# A sanitized build takes SDL as scripts/setup-deps.sh built it for that sanitizer.
if(KYX_SANITIZE)
  list(PREPEND CMAKE_PREFIX_PATH "${KYX_DEPS}/sdl3-${KYX_SANITIZE}")
else()
  list(PREPEND CMAKE_PREFIX_PATH "${KYX_DEPS}/sdl3")
endif()
find_package(SDL3 3.2 REQUIRED CONFIG COMPONENTS SDL3-shared)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)

set(KYX_IMGUI_DIR "${KYX_DEPS}/imgui")
add_library(kyx_imgui STATIC
  ${KYX_IMGUI_DIR}/imgui.cpp ${KYX_IMGUI_DIR}/imgui_draw.cpp ${KYX_IMGUI_DIR}/imgui_tables.cpp
  ${KYX_IMGUI_DIR}/imgui_widgets.cpp ${KYX_IMGUI_DIR}/imgui_demo.cpp
  ${KYX_IMGUI_DIR}/backends/imgui_impl_sdl3.cpp ${KYX_IMGUI_DIR}/backends/imgui_impl_sdlrenderer3.cpp)
target_include_directories(kyx_imgui SYSTEM PUBLIC ${KYX_IMGUI_DIR} ${KYX_IMGUI_DIR}/backends)
target_link_libraries(kyx_imgui PUBLIC SDL3::SDL3)
target_compile_options(kyx_imgui PRIVATE -w)

set(KYX_YMFM_DIR "${KYX_DEPS}/ymfm")
add_library(kyx_ymfm STATIC ${KYX_YMFM_DIR}/ymfm_opm.cpp)
target_include_directories(kyx_ymfm SYSTEM PUBLIC ${KYX_YMFM_DIR})
target_compile_options(kyx_ymfm PRIVATE -w)

add_library(kyx_stb INTERFACE)
target_include_directories(kyx_stb SYSTEM INTERFACE /usr/include/stb)
