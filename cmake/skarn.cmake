# Helpers shared by every folder's CMakeLists.
#
# skarn_library(NAME DEPS ...) builds one static library from every .cpp below the folder
# except tests/, linked with the libraries it uses. Sources are globbed so that adding a file
# needs no edit here. BASE marks a library of the base (core, media, panels): it points
# downward only and is linked through its DEPS; the other libraries form the game layer.

set(SKARN_ALL_LIBS "" CACHE INTERNAL "")
set(SKARN_INTERFACE_LIBS "" CACHE INTERNAL "")

function(skarn_library name)
  cmake_parse_arguments(ARG "BASE" "" "DEPS;EXCLUDE" ${ARGN})
  # Patterns match paths relative to the folder, so a clone under e.g. /x/main/ or
  # /x/tests/ filters the same files as any other.
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(TRANSFORM srcs PREPEND "/")
  list(FILTER srcs EXCLUDE REGEX "^/tests/")
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_BASE)
      return()
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    # A folder with no code yet: linked plainly, since a link group takes only real archives.
    set(SKARN_INTERFACE_LIBS ${SKARN_INTERFACE_LIBS} ${name} CACHE INTERNAL "")
    return()
  endif()
  set(SKARN_ALL_LIBS ${SKARN_ALL_LIBS} ${name} CACHE INTERNAL "")
endfunction()

# Folders of the game layer call each other both ways (the application object starts the
# screens, the screens reach the application object), so programs of the game layer link
# its libraries as one group, then the base below them. The link runs at the end of the
# top-level configure, when every folder has added its library: targets of folders
# configured early (app/) must link the later ones too.
function(skarn_link_all target)
  # Deferred arguments are expanded when the call runs, so the name goes in literally.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL skarn_link_all_now [[${target}]])")
endfunction()
function(skarn_link_all_now target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${SKARN_ALL_LIBS}>"
    ${SKARN_INTERFACE_LIBS} skarn_ui)
endfunction()

# Test program for the folder's tests/*.cpp with the test helpers. LINK names the base
# library it tests (linked with what that library uses, nothing above it); without LINK the
# program links the whole game layer.
function(skarn_tests name)
  cmake_parse_arguments(ARG "" "LINK" "" ${ARGN})
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tsrcs)
    return()
  endif()
  add_executable(${name} ${tsrcs})
  if(ARG_LINK)
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
  else()
    skarn_link_all(${name})
  endif()
  target_link_libraries(${name} PRIVATE skarn_testing GTest::gtest GTest::gmock skarn_test_main)
  target_compile_definitions(${name} PRIVATE
    SKARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SKARN_BINARY_DIR="${PROJECT_BINARY_DIR}"
    SKARN_GAME_DIR="${SKARN_GAME_DIR}")
  # Parameter values stay out of the test names: some hold pointers, which differ each run.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "SKARN_BACKEND=null")
endfunction()

# Tests that play the program on a virtual display of its own. Each has its own display and
# home, but two at once share the machine's time, so only a few run together: the display
# lock is split into lanes, and each directory's display tests are dealt to the lanes longest
# first (timings from cmake/test_costs.txt), each to the lane with the least time so far.
set(SKARN_DISPLAY_LANES 3 CACHE STRING "How many program tests on virtual displays run at once")
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/test_costs.txt skarn_cost_lines)
foreach(line IN LISTS skarn_cost_lines)
  string(REPLACE " " ";" pair "${line}")
  list(GET pair 0 test_name)
  list(GET pair 1 test_cost)
  set_property(GLOBAL PROPERTY "SKARN_COST_${test_name}" "${test_cost}")
endforeach()

# Call at the end of a directory's CMakeLists.txt: moves its tests from the "xvfb" lock to a lane.
function(skarn_spread_display_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(keyed "")
  foreach(test IN LISTS tests)
    get_test_property(${test} RESOURCE_LOCK locks)
    if(locks AND "xvfb" IN_LIST locks)
      get_property(cost GLOBAL PROPERTY "SKARN_COST_${test}")
      if(NOT cost)
        set(cost 10)
      endif()
      # Sortable key: the cost in tenths of a second, zero-padded.
      string(REGEX REPLACE "\\..*" "" whole "${cost}")
      math(EXPR tenths "100000 + ${whole} * 10")
      list(APPEND keyed "${tenths}|${test}")
    endif()
  endforeach()
  list(SORT keyed ORDER DESCENDING)
  foreach(entry IN LISTS keyed)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 tenths)
    list(GET parts 1 test)
    set(best 0)
    set(best_load -1)
    math(EXPR last "${SKARN_DISPLAY_LANES} - 1")
    foreach(lane RANGE ${last})
      get_property(load GLOBAL PROPERTY "SKARN_DISPLAY_LANE_${lane}")
      if(NOT load)
        set(load 0)
      endif()
      if(best_load LESS 0 OR load LESS best_load)
        set(best ${lane})
        set(best_load ${load})
      endif()
    endforeach()
    math(EXPR load "${best_load} + ${tenths} - 100000")
    set_property(GLOBAL PROPERTY "SKARN_DISPLAY_LANE_${best}" ${load})
    get_test_property(${test} RESOURCE_LOCK locks)
    list(REMOVE_ITEM locks xvfb skarnhold_instance)
    list(APPEND locks "display_lane_${best}")
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
  endforeach()
endfunction()
