# pelvaro_scenario(): the pelvaro executable run headless under scripts, its
# output compared with the .expected files beside them. See run_scenario.cmake.
add_executable(scenario_png_check ${CMAKE_CURRENT_LIST_DIR}/png_check.cpp)
target_link_libraries(scenario_png_check PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)

set(PELVARO_SCENARIO_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PELVARO_CARD_ASSETS ${CMAKE_CURRENT_SOURCE_DIR}/data/test_card)

# The tests in a real window under a virtual display: the programs they need
# (false where missing) and the environment they run in. libdbus and the
# dlopen'ed GL driver that SDL's X11 video pulls in keep a few allocations to
# the end (and the driver is unloaded, so they cannot be suppressed by name):
# these tests run without the leak check, and leaks of our own are caught by
# the headless runs, which go through the same start-up and tear-down.
find_program(PELVARO_XVFB_RUN xvfb-run)
find_program(PELVARO_XDOTOOL xdotool)
find_program(PELVARO_TIMEOUT timeout)
set(PELVARO_WINDOW_ENV SDL_AUDIODRIVER=dummy)
if(PELVARO_SANITIZE)
  list(APPEND PELVARO_WINDOW_ENV ASAN_OPTIONS=detect_leaks=0)
endif()
# The same as a WRAP of pelvaro_scenario, to be followed by the timeout.
string(REPLACE ";" " " PELVARO_WINDOW_WRAP
  "${PELVARO_XVFB_RUN} -a ${CMAKE_COMMAND} -E env ${PELVARO_WINDOW_ENV}")

# pelvaro_scenario(NAME [DIR d] [ASSETS a] [SCRIPTS s...] [EXPECTED e...] [OPTIONS k=v...])
# Scripts and expected files are named relative to DIR (default tests/scenarios);
# ASSETS is the content folder (default the engine's test card).
function(pelvaro_scenario name)
  cmake_parse_arguments(S "" "DIR;ASSETS" "SCRIPTS;EXPECTED;OPTIONS" ${ARGN})
  if(NOT S_DIR)
    set(S_DIR ${PELVARO_SCENARIO_DIR})
  endif()
  if(NOT S_ASSETS)
    set(S_ASSETS ${PELVARO_CARD_ASSETS})
  endif()
  set(scripts)
  foreach(s ${S_SCRIPTS})
    list(APPEND scripts ${S_DIR}/${s})
  endforeach()
  set(expected)
  foreach(e ${S_EXPECTED})
    if(e STREQUAL "-")
      list(APPEND expected -)
    else()
      list(APPEND expected ${S_DIR}/${e})
    endif()
  endforeach()
  string(REPLACE ";" "|" scripts "${scripts}")
  string(REPLACE ";" "|" expected "${expected}")
  set(defs)
  foreach(o ${S_OPTIONS})
    list(APPEND defs "-D${o}")
  endforeach()
  add_test(NAME scenario.${name}
    COMMAND ${CMAKE_COMMAND}
      -DEXE=$<TARGET_FILE:pelvaro> -DPNG_CHECK=$<TARGET_FILE:scenario_png_check>
      -DNAME=${name} -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/scenarios/${name}
      -DASSETS=${S_ASSETS} -DSCRIPTS=${scripts} -DEXPECTED=${expected} ${defs}
      -P ${PELVARO_SCENARIO_DIR}/run_scenario.cmake)
  set_tests_properties(scenario.${name} PROPERTIES LABELS scenario)
endfunction()
