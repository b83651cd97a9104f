# Runs the layering check on the fixture tree beside this file: it must fail,
# and name each crossing include (file, line and the header it reaches), and
# nothing else, at the right line whatever the lines before it hold.
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_LIST_DIR}/fixture -P ${CHECK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with crossing includes:\n${out}${err}")
endif()
string(REGEX MATCHALL "layering: [^\n]* includes [^;\n]*" found "${err}")
set(expected
  "layering: autopilot/pilot.cpp:2 includes autopilot/balance/balance.cpp"
  "layering: economy/items.h:2 includes menus/home.h"
  "layering: engine/bad_core.cpp:3 includes engine/sdl/window.h"
  "layering: engine/bad_core.cpp:4 includes shell/scene_table.h"
  "layering: menus/run_on.cpp:5 includes battle/game_scene.h"
  "layering: menus/to_battle.cpp:1 includes battle/game_scene.h"
  "layering: shell/bad_include.cpp:2 includes menus/home.h"
  "layering: shell/relative.cpp:1 includes menus/home.h"
  "layering: shell/uses_backend.cpp:1 includes engine/headless/view.h"
  "layering: tools/fonts/fontgen.cpp:3 includes battle/game_scene.h"
  "layering: tools/fonts/fontgen.cpp:4 includes engine/node.h")
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" found "${found}")
  string(REPLACE ";" "\n" expected "${expected}")
  message(FATAL_ERROR "expected the faults\n${expected}\nbut the check said\n${err}")
endif()
