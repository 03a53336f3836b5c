precinct_bench(store_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/store_bench.cpp DEPS precinct_store PkgConfig::SQLITE3)
