# Unity builds (PRECINCT_UNITY, on in the "ci" preset that scripts/test builds): each library and
# test program compiles its sources in batches of PRECINCT_UNITY_BATCH files included into one
# translation unit, so the headers they share are parsed, and their inline code generated, once
# per batch instead of once per file. CI compiles every file once, cold, on two cores; most of
# that time went into the same headers again and again.
#
# Files of one target then share a scope: two file-local helpers of the same name (in anonymous
# namespaces or static) clash, and so does a file-local name with a `using namespace` of another
# file. The build fails with "redefinition of ..." or "... is ambiguous" in a file under
# build/ci/<folder>/CMakeFiles/<target>.dir/Unity/unity_<n>_cxx.cxx. The fix: rename one of the
# two helpers, or add one of the two files to the list below (it is then compiled on its own).
# Build a folder the CI way with `cmake --preset debug -DPRECINCT_UNITY=ON` to check it.
option(PRECINCT_UNITY "Compile the sources of each target in batches (the CI build)" OFF)
set(PRECINCT_UNITY_BATCH 16 CACHE STRING "how many source files one unity translation unit holds")

# Files compiled on their own in a unity build, as paths from the source root, each with the
# name it shares with another file of its target.
set(PRECINCT_UNITY_ALONE
  platform/core/assets.cpp                        # table() (object.cpp, reflection.cpp)
  platform/core/reflection.cpp                    # table() (object.cpp)
  platform/app/settings.cpp                       # state() (app.cpp)
  platform/packages/npc/npc_activity.cpp          # kArriveDistance, flatDistance (npc_brain.cpp)
  platform/packages/roads/road_pilot.cpp          # flat (road_graph.cpp)
  platform/packages/shooter/weapon_set.cpp        # kTwoPi (player_walker.cpp)
  game/frontend/level_select/levels_handler.cpp   # kMainMenu, kGameplay (boot, selection)
  game/frontend/selection/gun_selection_handler.cpp  # kMainMenu, kGameplay
  game/mission/level_outcome.cpp                  # show (level_setup.cpp)
  game/mission/pause_and_exits.cpp                # show, kOpenModesChapter
  game/mission/player_mode_switch.cpp             # show, kOpenModesChapter, setPose (cutscene_tweener.cpp)
  game/autoplay/on_foot_pilot.cpp                 # isDescendant (autoplay_player.cpp)
  game/autoplay/car_pilot.cpp                     # isDescendant; kCruiseKmh, flatDistance (bike_pilot.cpp)
  game/autoplay/companion_pilot.cpp               # wrapDegrees, yawOf, flatDistance (bike_pilot.cpp)
  game/autoplay/tap_finger.cpp                    # boundTo, isDescendant (autoplay_player.cpp)
  tests/game/frontend/daily_bonus_test.cpp        # menuScene (main_menu_test.cpp)
  tests/platform/anim/animator_graph_test.cpp     # pitch (figure_test.cpp)
  tests/platform/input/on_screen_controls_test.cpp  # ScriptContext (input_test.cpp)
  tests/platform/window/window_server_sync.cpp    # X11's Time and Screen (platform's, by using namespace)
  tests/platform/window/audio_output_test.cpp     # kNullOutput; Voice (platform's and platform::window's)
)

if(PRECINCT_UNITY)
  # A class defined in a .cpp may hold a type of that file's anonymous namespace; GCC warns about
  # it only when the class is not in the main file, which in a unity build it never is.
  add_compile_options(-Wno-subobject-linkage)
endif()

# precinct_unity(TARGET): batches TARGET's sources when PRECINCT_UNITY is on, leaving out the
# files of PRECINCT_UNITY_ALONE. Call it from the directory that created TARGET.
function(precinct_unity target)
  if(NOT PRECINCT_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PRECINCT_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${CMAKE_SOURCE_DIR}")
    if(path IN_LIST PRECINCT_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
