# Harness scenarios of the loading and home scenes: the game run headless under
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
