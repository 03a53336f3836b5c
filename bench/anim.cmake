precinct_bench(anim_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/anim_bench.cpp DEPS precinct_anim)
