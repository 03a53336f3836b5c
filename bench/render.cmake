if(TARGET precinct_window)
  precinct_bench(render_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp
    DEPS precinct_window precinct_render precinct_scene_file)
endif()
