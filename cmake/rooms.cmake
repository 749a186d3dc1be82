# One CMake library per room of src/. A room's headers are reachable only through its own
# include root, which holds nothing but a link to the room's folder: a source can include
# "replay/voice.h" only when its target links fennick_replay, so an include that runs the wrong
# way between rooms fails to build instead of compiling quietly.
#
#   fennick_room(replay SOURCES a.cpp b.cpp LINKS fennick_song fennick_platform)
#   fennick_room(host/audio SOURCES ... LINKS ...)       -> target fennick_host_audio
#
# Extra options: PRIVATE_LINKS (libraries the room uses without exposing them), HEADER_ONLY.
function(fennick_room room)
  cmake_parse_arguments(R "HEADER_ONLY" "TARGET" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  string(REPLACE "/" "_" flat "${room}")
  if(R_TARGET)
    set(target ${R_TARGET})
  else()
    set(target fennick_${flat})
  endif()
  set(root ${CMAKE_BINARY_DIR}/rooms/${flat})
  get_filename_component(parent "${root}/${room}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${room}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${room}" "${root}/${room}" SYMBOLIC)
  endif()
  if(R_HEADER_ONLY)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${R_LINKS})
  else()
    add_library(${target} STATIC ${R_SOURCES})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${R_LINKS} PRIVATE ${R_PRIVATE_LINKS})
  endif()
endfunction()
