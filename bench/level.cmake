if(TARGET precinct_modules)
  precinct_bench(level_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/level_bench.cpp DEPS precinct_modules precinct_scene_file)
endif()
