# Each engine module is a folder with its own CMakeLists.txt that calls sprint_engine_module();
# modules are found by folder, so adding one touches no shared file.

# sprint_engine_module(NAME [DEPS target...]) -> static library sprint_engine_<NAME>
function(sprint_engine_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(sprint_engine_${name} STATIC ${sources})
  target_include_directories(sprint_engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(sprint_engine_${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY SPRINT_ENGINE_MODULES sprint_engine_${name})
endfunction()

function(sprint_add_layer layer)
  file(GLOB children CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/*/CMakeLists.txt)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
  get_property(modules GLOBAL PROPERTY SPRINT_ENGINE_MODULES)
  add_library(sprint_${layer} INTERFACE)
  target_link_libraries(sprint_${layer} INTERFACE ${modules})
endfunction()

# The game is one library: its subsystems reach each other through GlobalController.
function(sprint_add_game)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/game/*.cpp)
  add_library(sprint_game STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(sprint_game PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(sprint_game PUBLIC sprint_engine)
  if(EXISTS ${PROJECT_SOURCE_DIR}/game/libs.cmake)
    include(${PROJECT_SOURCE_DIR}/game/libs.cmake)
  endif()
endfunction()
