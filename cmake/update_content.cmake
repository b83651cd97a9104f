# Brings the content of a build folder up to date through its own build:
#   cmake -DFROM=<build folder> -P cmake/update_content.cmake
# Run by a build that borrows that folder's content (PELVARO_CONTENT_FROM).
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${FROM}/CMakeCache.txt")
  message(FATAL_ERROR "the content comes from ${FROM}, which holds no configured build: "
    "configure and build it first (for the presets: cmake --preset dev)")
endif()
# A make of its own, not a part of ours: without the jobs flags of the make that runs us.
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND nproc OUTPUT_VARIABLE nproc OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE rc)
if(rc EQUAL 0 AND nproc MATCHES "^[0-9]+$")
  set(jobs ${nproc})
endif()
# One at a time: the test command's builds and the package test may ask together.
find_program(FLOCK flock)
set(lock)
if(FLOCK)
  set(lock ${FLOCK} ${FROM}/content.lock)
endif()
execute_process(
  COMMAND ${lock} ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
    ${CMAKE_COMMAND} --build ${FROM} --target pelvaro_assets pelvaro_icons -j ${jobs}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the content build in ${FROM} failed")
endif()
