# Replays and the autopilot.

# The committed replay of story map 1, played by the autopilot from a first
# start to the victory panel, still plays to its final digest. When the game
# changes on purpose, record it again (see record_map1.sh) and say so.
pelvaro_scenario(replays.map1_victory
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  EXPECTED map1_victory.expected
  OPTIONS "RAW_ARGS=--headless --replay ${CMAKE_CURRENT_LIST_DIR}/map1_victory.replay --assets ${PELVARO_ASSET_DIR}")

# The autopilot from a first start through story map 1 to its victory panel and
# on to map 2; then, with the story done, a minute of free play.
pelvaro_scenario(replays.autopilot
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS autopilot_map1.script autopilot_free.script
  EXPECTED autopilot_map1.expected autopilot_free.expected)

add_test(NAME scenario.replays.files
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:pelvaro> -DASSETS=${PELVARO_ASSET_DIR}
    -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/scenarios/replays.files
    -DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/road.script
    -P ${CMAKE_CURRENT_LIST_DIR}/replay_files.cmake)
set_tests_properties(scenario.replays.files PROPERTIES LABELS scenario)

# Recorded in the real window with the mouse under a virtual display, played
# back headless: the same final digest. Real time, about 25 s.
if(PELVARO_XVFB_RUN AND PELVARO_XDOTOOL AND PELVARO_TIMEOUT)
  add_test(NAME scenario.replays.window_record
    COMMAND ${PELVARO_TIMEOUT} 120 ${PELVARO_XVFB_RUN} -a -s "-screen 0 800x900x24"
      ${CMAKE_COMMAND} -E env ${PELVARO_WINDOW_ENV}
      ${CMAKE_CURRENT_LIST_DIR}/window_record.sh $<TARGET_FILE:pelvaro> ${PELVARO_ASSET_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/scenarios/replays.window_record)
  set_tests_properties(scenario.replays.window_record PROPERTIES LABELS scenario TIMEOUT 130)
endif()
