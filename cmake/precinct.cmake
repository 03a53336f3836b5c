include(${CMAKE_CURRENT_LIST_DIR}/precinct_unity.cmake)

# PRECINCT_TESTS_O0 (on in the ci preset): the test programs' own sources compile without
# optimisation, in about half the time; the libraries under test keep the build's -O1. The
# sanitizers instrument them all the same. The donor header for tests is built the same way, so
# the flags it was made with are the ones its users compile with.
option(PRECINCT_TESTS_O0 "Compile the test programs' own sources at -O0 (the CI build)" OFF)

# Precompiled headers (PRECINCT_PCH, on in the "ci" preset that scripts/test builds): the standard
# library, fmt, GLM and yaml-cpp are parsed once for every library and once more, with GoogleTest,
# for every test program, instead of once per translation unit. A precompiled header is only used
# when the macros it was built with are defined the same way, so the build defines FMT_SHARED (from
# fmt) and _REENTRANT (from SDL2; a no-op for glibc) everywhere rather than only where those
# packages are linked. GCC refuses a header built with other flags and -Werror makes that an error,
# so a mismatch cannot pass silently. ccache cannot cache builds that use them without sloppiness
# settings, which is why developer builds leave this off.
option(PRECINCT_PCH "Precompile the common headers (the CI build)" OFF)
if(PRECINCT_PCH)
  add_compile_definitions(FMT_SHARED _REENTRANT)
  add_library(precinct_pch_library OBJECT ${CMAKE_CURRENT_LIST_DIR}/precinct_pch.cpp)
  target_link_libraries(precinct_pch_library PRIVATE fmt::fmt yaml-cpp)
  target_precompile_headers(precinct_pch_library PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precinct_pch.h)
  add_library(precinct_pch_test OBJECT ${CMAKE_CURRENT_LIST_DIR}/precinct_pch.cpp)
  target_link_libraries(precinct_pch_test PRIVATE fmt::fmt yaml-cpp GTest::gtest)
  target_precompile_headers(precinct_pch_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/precinct_pch.h <gtest/gtest.h>)
  if(PRECINCT_TESTS_O0)
    target_compile_options(precinct_pch_test PRIVATE -O0)
  endif()
endif()

# precinct_use_pch(TARGET KIND): TARGET reuses the precompiled header of KIND (library, test).
# A user of the test header compiles with the flags it was made with (-O0 under PRECINCT_TESTS_O0),
# whether or not precinct_test made it.
function(precinct_use_pch target kind)
  if(PRECINCT_PCH)
    target_precompile_headers(${target} REUSE_FROM precinct_pch_${kind})
    if(kind STREQUAL "test" AND PRECINCT_TESTS_O0)
      target_compile_options(${target} PRIVATE -O0)
    endif()
  endif()
endfunction()

# precinct_library(NAME SOURCES... DEPS ...): one static library per platform/game folder.
function(precinct_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  precinct_use_pch(${name} library)
  precinct_unity(${name})
endfunction()

# precinct_test(NAME SOURCES... DEPS ...): one GoogleTest program per folder, registered with CTest.
# SERIAL: the program's tests run alone (they race the window server when the machine is busy).
function(precinct_test name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE PRECINCT_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
                                             PRECINCT_CONTENT_DIR="${PRECINCT_SOURCE_CONTENT}")
  precinct_use_pch(${name} test)
  precinct_unity(${name})
  if(PRECINCT_TESTS_O0)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # Programs that open a window or a GL context are labelled "display": they need a display
  # (scripts/test gives them Xvfb) and run without leak checking under the sanitizers, since the
  # GL driver unloads itself before the leak report can name it (the later of two detect_leaks in
  # ASAN_OPTIONS wins, so this holds whatever the caller's options are).
  # The properties go as a list without empty entries: an empty LABELS value would drop out of
  # the argument list and make the next property name the label.
  set(properties TIMEOUT 300)
  foreach(dep precinct_render precinct_window)
    if(dep IN_LIST ARG_DEPS AND NOT "LABELS" IN_LIST properties)
      list(APPEND properties LABELS display ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
    endif()
  endforeach()
  if(ARG_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# precinct_module(TARGET lib HEADER path/module.h FUNCTION ns::registerModule): lists a module the
# executables register at start-up (see apps/precinct/CMakeLists.txt, which generates the list).
function(precinct_module)
  cmake_parse_arguments(ARG "" "TARGET;HEADER;FUNCTION" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY PRECINCT_MODULE_TARGETS ${ARG_TARGET})
  set_property(GLOBAL APPEND PROPERTY PRECINCT_MODULE_HEADERS ${ARG_HEADER})
  set_property(GLOBAL APPEND PROPERTY PRECINCT_MODULE_FUNCTIONS ${ARG_FUNCTION})
endfunction()

# precinct_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program, run by scripts/bench.
function(precinct_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE PRECINCT_CONTENT_DIR="${PRECINCT_SOURCE_CONTENT}")
  set_property(GLOBAL APPEND PROPERTY PRECINCT_BENCHES ${name})
endfunction()
