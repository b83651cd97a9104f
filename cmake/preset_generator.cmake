# Prints the generator a configure preset of CMakePresets.json names, or nothing when it
# names none (CMake's default):
#   cmake -DPRESET=<name> -P cmake/preset_generator.cmake
# or, with -DENVIRONMENT=<variable>, that variable of the preset's environment (CXX: the
# compiler a new folder is made with), or nothing.
# build.sh compares them with a build folder's cache: CMake refuses to change the generator
# of a configured folder, and a changed compiler resets the cache's other settings.
cmake_minimum_required(VERSION 3.25)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${presets}" configurePresets ${i} name)
  if(name STREQUAL PRESET)
    if(DEFINED ENVIRONMENT)
      string(JSON value ERROR_VARIABLE none GET "${presets}" configurePresets ${i}
        environment ${ENVIRONMENT})
    else()
      string(JSON value ERROR_VARIABLE none GET "${presets}" configurePresets ${i} generator)
    endif()
    if(NOT none)
      execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${value}")
    endif()
    return()
  endif()
endforeach()
message(FATAL_ERROR "CMakePresets.json has no configure preset named ${PRESET}")
