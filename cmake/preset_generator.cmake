# Prints the generator a configure preset of CMakePresets.json names, or nothing when it
# names none (CMake's default):
#   cmake -DPRESET=<name> -P cmake/preset_generator.cmake
# build.sh compares it with a build folder's cache: CMake refuses to change the generator
# of a configured folder.
cmake_minimum_required(VERSION 3.25)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  if(name STREQUAL PRESET)
    string(JSON generator ERROR_VARIABLE none GET "${presets}" configurePresets ${i} generator)
    if(NOT none)
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${generator}")
    endif()
    return()
  endif()
endforeach()
message(FATAL_ERROR "CMakePresets.json has no configure preset named ${PRESET}")
