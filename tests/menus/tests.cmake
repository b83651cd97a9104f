# Harness scenarios of the menus and the scenes before a battle: the game run headless under
# scripts, its output compared with the .expected files beside them.

# A first start from an empty data folder: the loading scene, the fade at 4 s,
# the home scene and each of its buttons and the back key; then a second start
# over the same data folder keeps the coins and turns the sound back on.
pelvaro_scenario(menus.first_and_second_start
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS first_start.script second_start.script
  EXPECTED first_start.expected second_start.expected
  OPTIONS REPEAT=ON)

# --start builds the home scene straight away (after the start-up writes).
pelvaro_scenario(menus.start_home
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS start_home.script EXPECTED start_home.expected
  OPTIONS "ARGS=--start HomeScene" REPEAT=ON)

# The whole road as a new player plays it, by pressing buttons only: story mode
# from an empty data folder into the battle, its menu back to the game type and
# on into a free-play battle; then a restart into free play.
pelvaro_scenario(menus.road
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS road_story.script road_free.script
  EXPECTED road_story.expected road_free.expected
  OPTIONS REPEAT=ON)

# The same new player's road, from an empty data folder to map 1's victory panel and on
# into map 2's battle, once with the keyboard alone and once with the gamepad alone.
pelvaro_scenario(menus.keys_road
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS keys_road.script EXPECTED keys_road.expected)
pelvaro_scenario(menus.pad_road
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS pad_road.script EXPECTED pad_road.expected)
# The desktop's pages with the pad alone: the quit dialog and the coin notice keep
# the keys while they show and give them back; the board and a run watched from it.
pelvaro_scenario(menus.pad_pages
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS pad_pages.script EXPECTED pad_pages.expected)

# Free play hands map 1 through to the shop, whatever story map came before.
pelvaro_scenario(menus.free_play_shop
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS free_play_shop.script EXPECTED free_play_shop.expected
  OPTIONS "ARGS=--start ChooseGameType")

# The ending: no back key, only its button.
pelvaro_scenario(menus.ending
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS ending.script EXPECTED ending.expected
  OPTIONS "ARGS=--start GameEnd")

# A coin request from the character scene and the host's answer.
pelvaro_scenario(menus.top_up
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS top_up.script EXPECTED top_up.expected
  OPTIONS "ARGS=--start ChooseCharacterScene:3"
    "STDERR_REGEX=(^|\n)purchase: refused a result of -500 coins: a purchase cannot be negative\n")

# The same road in the real window under a virtual display, played with the
# mouse (xdotool); it waits on the game's --verbose lines, about 15 s.
if(PELVARO_XVFB_RUN AND PELVARO_XDOTOOL AND PELVARO_TIMEOUT)
  add_test(NAME scenario.menus.window_road
    COMMAND ${PELVARO_TIMEOUT} 170 ${PELVARO_XVFB_RUN} -a -s "-screen 0 800x900x24"
      ${CMAKE_COMMAND} -E env ${PELVARO_WINDOW_ENV}
      ${CMAKE_CURRENT_LIST_DIR}/window_road.sh $<TARGET_FILE:pelvaro> ${PELVARO_ASSET_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/scenarios/menus.window_road)
  set_tests_properties(scenario.menus.window_road PROPERTIES LABELS scenario TIMEOUT 180)
endif()

# The score board in the real window: a run watched from it at 4x and back,
# the quit dialog's quit, and --replay in the window ending at the headless
# replay's digest. Real time, about 35 s.
if(PELVARO_XVFB_RUN AND PELVARO_XDOTOOL AND PELVARO_TIMEOUT)
  add_test(NAME scenario.menus.window_board
    COMMAND ${PELVARO_TIMEOUT} 170 ${PELVARO_XVFB_RUN} -a -s "-screen 0 800x900x24"
      ${CMAKE_COMMAND} -E env ${PELVARO_WINDOW_ENV}
      ${CMAKE_CURRENT_LIST_DIR}/window_board.sh $<TARGET_FILE:pelvaro> ${PELVARO_ASSET_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/scenarios/menus.window_board
      ${CMAKE_CURRENT_LIST_DIR}/score_board.script)
  set_tests_properties(scenario.menus.window_board PROPERTIES LABELS scenario TIMEOUT 180)
endif()

# A coin grant of the desktop host, through its worker thread, landing while no
# scene takes it (during a fade): stored once. Real time, about 5 s.
add_test(NAME scenario.menus.grant_coins
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/grant_coins.sh $<TARGET_FILE:pelvaro> ${PELVARO_ASSET_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/scenarios/menus.grant_coins)
set_tests_properties(scenario.menus.grant_coins PROPERTIES LABELS scenario TIMEOUT 60)

# A won story map leads, through the victory panel, to the next map.
pelvaro_scenario(menus.road_victory
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS road_victory.script EXPECTED road_victory.expected
  OPTIONS REPEAT=ON)

# The desktop's score board: empty on a first start; a free-play run lost on
# the way goes onto it with its recording, which plays back from the board
# (paused, four times as fast) to its end; after a restart the run is still
# there and plays to the same end.
pelvaro_scenario(menus.score_board
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS score_board.script score_board_again.script
  EXPECTED score_board.expected score_board_again.expected
  OPTIONS REPEAT=ON)

# The board's recordings as files: one plays through --replay to the digest
# the board's player ended with; one of another version, one edited and one
# gone stop with their notes on the screen (and --replay refuses them); with
# no runs folder to be had, the score is kept alone.
add_test(NAME scenario.menus.score_board_files
  COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:pelvaro> -DASSETS=${PELVARO_ASSET_DIR}
    -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}/scenarios/menus.score_board_files
    -DPLAY=${CMAKE_CURRENT_LIST_DIR}/score_board.script
    -DWATCH=${CMAKE_CURRENT_LIST_DIR}/score_board_watch.script
    -P ${CMAKE_CURRENT_LIST_DIR}/score_board_files.cmake)
set_tests_properties(scenario.menus.score_board_files PROPERTIES LABELS scenario)

# Each desktop page opens and closes by its button and by the back key: the
# quit dialog (and its quit, which ends the run), the coin notice over the
# character scene, the more-games page.
pelvaro_scenario(menus.desktop_pages
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS desktop_pages.script EXPECTED desktop_pages.expected
  OPTIONS "ARGS=--start HomeScene")
