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
