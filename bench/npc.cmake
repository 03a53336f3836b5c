precinct_bench(npc_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/npc_bench.cpp DEPS precinct_npc)
