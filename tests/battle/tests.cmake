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

# The first wave of map 1: its formation, its fire hurting the player, the
# volley wearing a monster down and killing it.
pelvaro_scenario(battle.story_waves
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS story_prepare.script story_waves.script
  EXPECTED - story_waves.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# A defeat on map 1, a rebirth refused at 1999 coins, a coin bought, and the
# rebirth at exactly 2000.
pelvaro_scenario(battle.defeat_rebirth
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS defeat_prepare.script defeat_rebirth.script
  EXPECTED - defeat_rebirth.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# Free play: a boss 2 s in, burnt down with lasers, and the next boss within
# 2 s of its death, the score counting throughout.
pelvaro_scenario(battle.free_bosses
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS free_bosses_prepare.script free_bosses.script
  EXPECTED - free_bosses.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# Free play lost to a boss's volleys: the new best score stored and sent to the
# score board, then the menu button to the game-type scene.
pelvaro_scenario(battle.free_game_over
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS free_bosses_prepare.script free_game_over.script
  EXPECTED - free_game_over.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# Pause and resume by the button and by the back key; pause then menu stores
# no coins.
pelvaro_scenario(battle.pause_resume
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS story_prepare.script pause_resume.script
  EXPECTED - pause_resume.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# Map 1 to its warning at the 31st wave firing, its boss at the 32nd, the boss
# killed and the victory panel 5 s later, the progress stored.
pelvaro_scenario(battle.story_boss
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS boss_prepare.script map1_prepare.script story_boss.script
  EXPECTED - - story_boss.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# Map 10 to its boss (a rebirth on the way) and, the battle won, the ending.
pelvaro_scenario(battle.story_map10
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS boss_prepare.script map10_prepare.script story_map10.script
  EXPECTED - - story_map10.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# A battle in progress drawn headless, twice the same: the HUD where it
# belongs (the hit-point bar, the pause button, the bomb button, the coin icon).
pelvaro_scenario(battle.story_screenshot
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS story_prepare.script story_shot.script
  EXPECTED - -
  OPTIONS "ARGS=--start GameScene" REPEAT=ON PNG=battle.png
    "PNG_ARGS=480 800 188 42 E55A64 438 42 62AAEB 40 700 F69A34 42 106 D88A10")
