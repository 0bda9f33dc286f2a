# Helpers that keep each folder's CMakeLists to one line: every folder's sources are globbed,
# so adding a file needs no edit here.

set(KYX_WARNINGS -Wall -Wextra)

# kyx_library(<folder> [DEPS <targets>...]): one static library kyx_<folder> from port/<folder>.
# Programs keep their entry point in main.cpp, which the library leaves out.
function(kyx_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")  # a program's entry, built by kyx_program
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kyx_${folder} STATIC ${srcs})
  target_include_directories(kyx_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/port)
  target_compile_options(kyx_${folder} PRIVATE ${KYX_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(kyx_${folder} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# kyx_test_suite(<folder> <dir> LIBS <targets>...): one GoogleTest executable test_<folder>
# from every .cpp of <dir>, registered test by test in CTest (labelled <folder>), run headless.
function(kyx_test_suite folder dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # The paths of the checkout and the build, in one generated file (support/test_paths.h).
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_paths.cpp)
  set(path_lines "")
  foreach(entry "TEST_DIR=${dir}" "KYXRIDE=$<TARGET_FILE:kyxride>" "KYXEDIT=$<TARGET_FILE:kyxedit>"
                "ANIMATORKYX=$<TARGET_FILE:animatorkyx>" "TRACKERKYX=$<TARGET_FILE:trackerkyx>"
                "GAME_PROBE=$<TARGET_FILE:game_probe>" "ROM_SEARCH_PROBE=$<TARGET_FILE:rom_search_probe>"
                "COUNT_HEAP_CALLS=$<TARGET_FILE:count_heap_calls>" "NO_VSYNC=$<TARGET_FILE:kyx_no_vsync>"
                "SLOW_SYNC=$<TARGET_FILE:kyx_slow_sync>")
    string(REGEX REPLACE "^([A-Z_]+)=(.*)$" "char const* const \\1 = \"\\2\";\n" line "${entry}")
    string(APPEND path_lines "${line}")
  endforeach()
  file(GENERATE OUTPUT ${paths}
       CONTENT "#include \"support/test_paths.h\"\nnamespace testpaths {\n${path_lines}}\n")
  add_executable(test_${folder} ${srcs} ${paths})
  target_compile_options(test_${folder} PRIVATE ${KYX_WARNINGS})
  # The checked objects come first: they define every symbol of kyx_runtime, kyx_logic and
  # kyx_sound, so the linker takes nothing from those three archives.
  target_link_libraries(test_${folder} PRIVATE kyx_checked ${ARG_LIBS} kyx_testsupport GTest::gtest_main
                        GTest::gmock)
  # gtest_discover_tests passes each property one value: a list (ENVIRONMENT "A;B") loses all
  # but its first. SDL_AUDIODRIVER=dummy comes from scripts/test.sh.
  set(props LABELS ${folder} ENVIRONMENT SDL_VIDEODRIVER=dummy)
  if(KYX_TEST_PATH)
    list(APPEND props ENVIRONMENT_MODIFICATION "${KYX_TEST_PATH}")
  endif()
  gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  if(TARGET kyx_keep_loaded)
    add_dependencies(test_${folder} kyx_keep_loaded)
  endif()
endfunction()

# The tests find xvfb-run through a wrapper of tests/support/xvfb-run.in, when the machine has
# one: KYX_TEST_PATH is the environment change that puts it first. In the address build the
# wrapper preloads kyx_keep_loaded (tests/support/tools/keep_loaded.cpp), built without the
# sanitizers, as the server and the programs it runs are not all instrumented.
function(kyx_xvfb_wrapper)
  find_program(KYX_XVFB_RUN xvfb-run)
  set(KYX_TEST_PATH "" PARENT_SCOPE)
  if(KYX_XVFB_RUN)
    if(KYX_SANITIZE STREQUAL "address")
      add_library(kyx_keep_loaded SHARED ${PROJECT_SOURCE_DIR}/tests/support/tools/keep_loaded.cpp)
      set_target_properties(kyx_keep_loaded PROPERTIES COMPILE_OPTIONS "${KYX_WARNINGS}" LINK_OPTIONS ""
                            LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
      set(KYX_KEEP_LOADED ${PROJECT_BINARY_DIR}/test-bin/libkyx_keep_loaded.so)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/tests/support/xvfb-run.in ${PROJECT_BINARY_DIR}/test-bin/xvfb-run
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
    set(KYX_TEST_PATH "PATH=path_list_prepend:${PROJECT_BINARY_DIR}/test-bin" PARENT_SCOPE)
  endif()
endfunction()

# kyx_test_dirs(<folder>...): one suite per tests/<folder>, linked with kyx_<folder> and the
# outside libraries that tests use as judges. A folder with a CMakeLists.txt of its own is
# added as a subdirectory instead.
function(kyx_test_dirs)
  foreach(folder ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${folder})
    else()
      kyx_test_suite(${folder} ${dir} LIBS kyx_${folder} ZLIB::ZLIB PNG::PNG Threads::Threads)
    endif()
  endforeach()
endfunction()

# kyx_program(<name> <main.cpp> LIBS <targets>...): a program, written to <build>/bin.
function(kyx_program name main)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${main})
  target_compile_options(${name} PRIVATE ${KYX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

