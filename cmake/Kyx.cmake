# Helpers that keep each folder's CMakeLists to one line: every folder's sources are globbed,
# so adding a file needs no edit here.

set(KYX_WARNINGS -Wall -Wextra)

# kyx_library(<folder> [DEPS <targets>...]): one static library kyx_<folder> from port/<folder>.
function(kyx_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.S)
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

# kyx_test_suite(<folder> LIBS <targets>...): one GoogleTest executable test_<folder> from
# every .cpp of tests/<folder>, registered test by test in CTest.
function(kyx_test_suite folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${folder} ${srcs})
  target_compile_options(test_${folder} PRIVATE ${KYX_WARNINGS})
  target_link_libraries(test_${folder} PRIVATE ${ARG_LIBS} kyx_testsupport GTest::gtest_main
                        GTest::gmock)
  target_compile_definitions(test_${folder} PRIVATE
    KYX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KYX_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(test_${folder} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# kyx_program(<name> LIBS <targets>...): an executable from port/<folder>'s main file.
function(kyx_program name main)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${main})
  target_compile_options(${name} PRIVATE ${KYX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()
