if(TARGET precinct_modules)
  # Not a benchmark of the Google kind: a long run of the whole game, reported as a table.
  add_executable(soak ${CMAKE_CURRENT_SOURCE_DIR}/soak.cpp)
  target_include_directories(soak PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(soak PRIVATE precinct_modules precinct_autoplay)
  target_compile_definitions(soak PRIVATE PRECINCT_CONTENT_DIR="${PRECINCT_SOURCE_CONTENT}")
endif()
