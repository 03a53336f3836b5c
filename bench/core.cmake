precinct_bench(core_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core_bench.cpp DEPS precinct_core precinct_scene_file)
