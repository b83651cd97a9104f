# Engine scenarios: the pelvaro executable run headless on the engine's test
# card (tests/data/test_card), its output compared with the .expected files.

# The test card: touches, keys, presses, a purchase, the lifecycle, every print
# command and a screenshot; twice, same bytes. The corner blocks of the card
# prove the frame is whole and the right way up (red bottom left, green bottom
# right, blue top left, white top right); the mover ends where the last touch was.
pelvaro_scenario(test_card
  SCRIPTS test_card.script EXPECTED test_card.expected
  OPTIONS REPEAT=ON PNG=test_card.png "ARGS=--start TestCardScene"
    "PNG_ARGS=480 800 20 780 E62828 460 780 28C83C 20 20 325AF0 460 20 FFFFFF 400 500 F0A828")

# Settings written by one run are there for the next one.
pelvaro_scenario(settings_persist
  SCRIPTS settings_write.script settings_read.script
  EXPECTED settings_write.expected settings_read.expected
  OPTIONS REPEAT=ON "ARGS=--start TestCardScene")

# A settings file that is not a database is kept aside; the run starts empty.
pelvaro_scenario(damaged_settings
  SCRIPTS settings_read_empty.script EXPECTED settings_read_empty.expected
  OPTIONS PREPARE=garbage-settings "ARGS=--start TestCardScene"
    "STDERR_REGEX=moved it to [^\n]*settings\\.sqlite3\\.damaged-1")

pelvaro_scenario(script_error
  SCRIPTS script_error.script EXPECTED script_error.expected
  OPTIONS EXPECT_RC=3 "STDERR_REGEX=(^|\n)script:4: unknown command jump\n$")

pelvaro_scenario(bad_flag
  OPTIONS "RAW_ARGS=--frobnicate" EXPECT_RC=2 "STDERR_REGEX=unknown option --frobnicate.*Usage: pelvaro")

pelvaro_scenario(no_content
  OPTIONS "RAW_ARGS=--headless --assets /nonexistent/pelvaro-content" EXPECT_RC=1
    "STDERR_REGEX=no content folder found \\(tried /nonexistent/pelvaro-content\\)")

# Whichever video driver SDL falls back on without a display (its own choice,
# or one asked for that cannot open one), the window build exits with one
# line pointing to --headless instead of running unseen.
foreach(driver ON x11 wayland)
  if(driver STREQUAL "ON")
    set(name no_display.sdl_choice)
  else()
    set(name no_display.${driver})
  endif()
  pelvaro_scenario(${name}
    OPTIONS "RAW_ARGS=--assets ${PELVARO_CARD_ASSETS}" NO_DISPLAY=${driver} EXPECT_RC=1
      "STDERR_REGEX=needs a display.*--headless")
  set_tests_properties(scenario.${name} PROPERTIES TIMEOUT 60)
endforeach()

# The real window under a virtual display: opens, runs, and closes cleanly on
# SIGTERM (SDL turns it into a quit event).
if(PELVARO_XVFB_RUN AND PELVARO_TIMEOUT)
  pelvaro_scenario(window_xvfb
    OPTIONS "RAW_ARGS=--assets ${PELVARO_CARD_ASSETS} --data-dir data --zoom 1.5"
      "WRAP=${PELVARO_WINDOW_WRAP} ${PELVARO_TIMEOUT} --preserve-status -s TERM 4")
endif()
