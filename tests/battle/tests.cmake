# Harness scenarios of the battle: the game run headless under scripts, its
# output compared with the .expected files beside them. Each battle is built
# from settings stored by a first run, as the shop would leave them.

# A story battle on map 1: the whole set-up, the volleys, the entry flight and
# the drag.
pelvaro_scenario(battle.story_start
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS story_prepare.script story_start.script
  EXPECTED - story_start.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# Free play with the lion at level 7: no map, the score and the heavy volley.
pelvaro_scenario(battle.free_start
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS free_prepare.script free_start.script
  EXPECTED - free_start.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)
