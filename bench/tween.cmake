precinct_bench(tween_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tween_bench.cpp DEPS precinct_tween precinct_ui)
