# precinct_library(NAME SOURCES... DEPS ...): one static library per platform/game folder.
function(precinct_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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
  # Programs that open a window or a GL context are labelled "display": they need a display
  # (scripts/test gives them Xvfb) and run without leak checking under the sanitizers, since the
  # GL driver unloads itself before the leak report can name it.
  set(labels "")
  foreach(dep precinct_render precinct_window)
    if(dep IN_LIST ARG_DEPS)
      set(labels display)
    endif()
  endforeach()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${labels}" RUN_SERIAL ${serial})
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
