# Harness scenarios of items, coins, rockets and the specials: the game run
# headless under scripts, its output compared with the .expected files beside
# them. Each battle is built from settings stored by a first run, as the shop
# would leave them; `seed` fixes the draws.

# Power, blood and shield items picked up; coins spilled by kills and counted.
pelvaro_scenario(economy.pickups
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS map1_prepare.script pickups.script
  EXPECTED - pickups.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# The magnet pulling coins in; its end takes the ring while the shield runs.
pelvaro_scenario(economy.magnet
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS map1_prepare.script magnet.script
  EXPECTED - magnet.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# A salvo of two rockets on map 2, one of them diving onto the squirrel.
pelvaro_scenario(economy.rockets
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS map2_prepare.script rockets.script
  EXPECTED - rockets.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)

# The bomb and then the laser; the beam is bright in the column above the
# squirrel and the sky beside it is dark.
pelvaro_scenario(economy.bomb_and_laser
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS map1_prepare.script bomb_laser.script
  EXPECTED - bomb_laser.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON PNG=laser.png
    "PNG_ARGS=480 800 240 300 FFCFA2 240 100 FFFFFB 100 300 191D38")

# The buy box at zero charges: a refused and an accepted purchase, coins bought
# from the host while it is open and while it is closed.
pelvaro_scenario(economy.buy_box
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS no_charges_prepare.script buy_box.script
  EXPECTED - buy_box.expected
  OPTIONS "ARGS=--start GameScene" REPEAT=ON)
