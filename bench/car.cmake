precinct_bench(car_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/car_bench.cpp DEPS precinct_car precinct_physics precinct_scene_file)
