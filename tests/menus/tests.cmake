# Harness scenarios of the loading and home scenes: the game run headless under
# scripts, its output compared with the .expected files beside them (the
# scenario driver of tests/scenarios does the running and comparing).
# menus_scenario(NAME SCRIPTS s... EXPECTED e... [OPTIONS k=v...]), names
# relative to tests/menus.
function(menus_scenario name)
  cmake_parse_arguments(S "" "" "SCRIPTS;EXPECTED;OPTIONS" ${ARGN})
  set(scripts)
  foreach(s ${S_SCRIPTS})
    list(APPEND scripts ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${s})
  endforeach()
  set(expected)
  foreach(e ${S_EXPECTED})
    list(APPEND expected ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${e})
  endforeach()
  string(REPLACE ";" "|" scripts "${scripts}")
  string(REPLACE ";" "|" expected "${expected}")
  set(defs)
  foreach(o ${S_OPTIONS})
    list(APPEND defs "-D${o}")
  endforeach()
  add_test(NAME scenario.menus.${name}
    COMMAND ${CMAKE_COMMAND}
      -DEXE=$<TARGET_FILE:pelvaro> -DNAME=${name}
      -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/scenarios/menus/${name}
      -DASSETS=${PELVARO_ASSET_DIR} -DSCRIPTS=${scripts} -DEXPECTED=${expected} ${defs}
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scenarios/run_scenario.cmake)
  set_tests_properties(scenario.menus.${name} PROPERTIES LABELS scenario)
endfunction()

# A first start from an empty data folder: the loading scene, the fade at 4 s,
# the home scene and each of its buttons and the back key; then a second start
# over the same data folder keeps the coins and turns the sound back on.
menus_scenario(first_and_second_start
  SCRIPTS first_start.script second_start.script
  EXPECTED first_start.expected second_start.expected
  OPTIONS REPEAT=ON)

# --start builds the home scene straight away (after the start-up writes).
menus_scenario(start_home
  SCRIPTS start_home.script EXPECTED start_home.expected
  OPTIONS "ARGS=--start HomeScene" REPEAT=ON)
