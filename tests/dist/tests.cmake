# The desktop files: what the platform's validators say of them, and whether the manual page
# and the metainfo keep up with the game.
add_test(NAME dist.desktop_entry COMMAND desktop-file-validate ${PELVARO_DESKTOP_FILE})
add_test(NAME dist.metainfo COMMAND appstreamcli validate --no-net ${PELVARO_METAINFO})
file(GLOB_RECURSE PELVARO_HARNESS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/*harness*.cpp)
string(REPLACE ";" "|" harness_sources "${PELVARO_HARNESS_SOURCES}")
add_test(NAME dist.docs COMMAND ${CMAKE_COMMAND}
  -DEXE=$<TARGET_FILE:pelvaro> -DMANPAGE=${PELVARO_MANPAGE} -DMETAINFO=${PELVARO_METAINFO}
  -DVERSION=${PROJECT_VERSION} -DHARNESS_SOURCES=${harness_sources}
  -P ${CMAKE_CURRENT_LIST_DIR}/check_docs.cmake)
# The changelog in Debian's form, made from CHANGELOG.md for the packages.
add_test(NAME dist.changelog COMMAND ${CMAKE_COMMAND}
  -DSCRIPT=${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  -DWORK=${CMAKE_CURRENT_BINARY_DIR}/changelog_cases -P ${CMAKE_CURRENT_LIST_DIR}/changelog_cases.cmake)
# The menu entry and the metainfo in every language the pictures are in.
get_property(dist_languages GLOBAL PROPERTY PELVARO_LANGUAGES)
string(REPLACE ";" "|" dist_languages "${dist_languages}")
add_test(NAME dist.languages COMMAND ${CMAKE_COMMAND} -DDESKTOP=${PELVARO_DESKTOP_FILE}
  -DMETAINFO=${PELVARO_METAINFO} "-DLANGUAGES=${dist_languages}"
  -P ${CMAKE_CURRENT_LIST_DIR}/check_languages.cmake)
set_tests_properties(dist.desktop_entry dist.metainfo dist.docs dist.changelog dist.languages
  PROPERTIES LABELS dist)

# The package, built from a clean copy of the sources with this build's content, installed
# into an empty root and run. The longest test: it starts first.
add_test(NAME dist.package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${PROJECT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/package_test ${PROJECT_VERSION} ${PELVARO_CONTENT_BUILD})
set_tests_properties(dist.package PROPERTIES LABELS "dist;package" TIMEOUT 900 COST 1000)

# The battle's keys and the virtual gamepad, headless.
pelvaro_scenario(dist.battle_controls
  DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS battle_controls.script EXPECTED battle_controls.expected
  OPTIONS "ARGS=--start GameScene" EXPECT_RC=3 "STDERR_REGEX=SDL knows no key named \"NoSuchKey\"")

# A real window under a virtual display, driven by a script: fullscreen and back,
# the focus lost and regained (the music pauses and resumes), and the pilot moved
# with the arrow keys and with a virtual gamepad. The window's title and icon too.
if(PELVARO_XVFB_RUN AND PELVARO_TIMEOUT)
  pelvaro_scenario(dist.window_controls
    DIR ${CMAKE_CURRENT_LIST_DIR} EXPECTED window_controls.expected
    OPTIONS "RAW_ARGS=--script ${CMAKE_CURRENT_LIST_DIR}/window_controls.script --start GameScene --assets ${PELVARO_ASSET_DIR} --data-dir data"
      "WRAP=${PELVARO_WINDOW_WRAP} ${PELVARO_TIMEOUT} 60")
  # A 1920 x 1080 screen: the first window's size, and clicks at every size.
  string(REPLACE ";" " " window_env "${PELVARO_WINDOW_ENV}")
  set(wide_screen_wrap
    "${PELVARO_XVFB_RUN} -a -s \"-screen 0 1920x1080x24\" ${CMAKE_COMMAND} -E env ${window_env}")
  pelvaro_scenario(dist.window_fit
    DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
    SCRIPTS window_fit.script EXPECTED window_fit.expected
    OPTIONS WINDOWED=ON "ARGS=--start HomeScene" "WRAP=${wide_screen_wrap} ${PELVARO_TIMEOUT} 60")
  # Three runs over one data folder: the place, the size and fullscreen kept.
  pelvaro_scenario(dist.window_remember
    DIR ${CMAKE_CURRENT_LIST_DIR} ASSETS ${PELVARO_ASSET_DIR}
    SCRIPTS window_remember_1.script window_remember_2.script window_remember_3.script
    EXPECTED window_remember_1.expected window_remember_2.expected window_remember_3.expected
    OPTIONS WINDOWED=ON "ARGS=--start HomeScene" "WRAP=${PELVARO_WINDOW_WRAP} ${PELVARO_TIMEOUT} 60")
  pelvaro_scenario(dist.window_letterbox
    DIR ${CMAKE_CURRENT_LIST_DIR} EXPECTED window_letterbox.expected
    OPTIONS "RAW_ARGS=--script ${CMAKE_CURRENT_LIST_DIR}/window_letterbox.script --letterbox --assets ${PELVARO_ASSET_DIR} --data-dir data"
      "WRAP=${PELVARO_WINDOW_WRAP} ${PELVARO_TIMEOUT} 60")
  # SIGTERM and SIGINT end a scripted window (and a headless run with a gamepad)
  # as the close button ends the game. Real time, about 10 s.
  add_test(NAME scenario.dist.stop_signals
    COMMAND ${PELVARO_XVFB_RUN} -a ${CMAKE_COMMAND} -E env ${PELVARO_WINDOW_ENV}
      ${CMAKE_CURRENT_LIST_DIR}/stop_signals.sh $<TARGET_FILE:pelvaro> ${PELVARO_ASSET_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/scenarios/dist.stop_signals)
  set_tests_properties(scenario.dist.stop_signals PROPERTIES LABELS scenario TIMEOUT 120)
  # A desktop that refuses fullscreen: one note over the paused battle, closed
  # by its button, the back key and the focus ring; the window and its stored
  # place stay windowed.
  pelvaro_scenario(dist.window_fullscreen_refused
    DIR ${CMAKE_CURRENT_LIST_DIR} EXPECTED window_fullscreen_refused.expected
    OPTIONS "RAW_ARGS=--script ${CMAKE_CURRENT_LIST_DIR}/window_fullscreen_refused.script --start GameScene --assets ${PELVARO_ASSET_DIR} --data-dir data"
      "WRAP=${PELVARO_WINDOW_WRAP} ${PELVARO_TIMEOUT} 60")
  pelvaro_scenario(dist.window_stretch
    DIR ${CMAKE_CURRENT_LIST_DIR} EXPECTED window_stretch.expected
    OPTIONS "RAW_ARGS=--script ${CMAKE_CURRENT_LIST_DIR}/window_stretch.script --stretch --assets ${PELVARO_ASSET_DIR} --data-dir data"
      "WRAP=${PELVARO_WINDOW_WRAP} ${PELVARO_TIMEOUT} 60")
endif()
