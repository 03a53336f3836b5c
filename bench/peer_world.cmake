# The peer benchmark world (a plain program: one case per process, lines in the peer's form).
pkg_check_modules(BULLET IMPORTED_TARGET bullet)
if(TARGET precinct_nav AND TARGET precinct_physics AND TARGET precinct_car AND BULLET_FOUND)
  set(peer_dir ${CMAKE_CURRENT_SOURCE_DIR}/peer_world)
  precinct_bench(peer_world
    SOURCES ${peer_dir}/main.cpp ${peer_dir}/world.cpp ${peer_dir}/spawns.cpp ${peer_dir}/bare_bullet.cpp
            ${peer_dir}/bare_detour.cpp ${peer_dir}/ours.cpp
    DEPS precinct_nav precinct_physics precinct_car PkgConfig::BULLET)
endif()
