if(TARGET precinct_modules)
  precinct_bench(scene_load_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_load_bench.cpp DEPS precinct_modules precinct_scene_file)
endif()
