if(TARGET precinct_window AND TARGET precinct_modules)
  precinct_bench(render_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp
    DEPS precinct_modules precinct_window precinct_render precinct_render_ui precinct_scene_file)
endif()
