if(TARGET precinct_window AND TARGET precinct_modules)
  precinct_bench(render_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp
    DEPS precinct_modules precinct_window precinct_render precinct_render_ui precinct_scene_file precinct_physics)
  # The city's materials read the painted textures; without them every surface draws white.
  if(TARGET precinct_textures)
    add_dependencies(render_bench precinct_textures)
  endif()
endif()
