# Content checks: the built asset folder against assets/manifest.txt, and the generators'
# handling of bad sources.
get_filename_component(PELVARO_ASSET_TEST_ROOT ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
add_executable(asset_tests ${CMAKE_CURRENT_LIST_DIR}/asset_test.cpp)
target_link_libraries(asset_tests PRIVATE
  pelvaro_engine SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer GTest::gtest
  GTest::gtest_main)
target_compile_definitions(asset_tests PRIVATE
  PELVARO_ROOT="${PELVARO_ASSET_TEST_ROOT}"
  PELVARO_ASSET_DIR="${PELVARO_ASSET_DIR}"
  PELVARO_SHARED_NAMES="${PELVARO_ASSET_TEST_ROOT}/../shared/asset-names.txt"
  PELVARO_SOUNDGEN="$<TARGET_FILE:pelvaro_soundgen>"
  PELVARO_FONTGEN="$<TARGET_FILE:pelvaro_fontgen>")
add_dependencies(asset_tests pelvaro_assets)
pelvaro_test_suites(asset_tests
  PROPERTIES LABELS assets ENVIRONMENT SDL_AUDIODRIVER=dummy)

# Every content file damaged in turn, through its loader and the scenes that use it.
add_executable(damaged_content_tests ${CMAKE_CURRENT_LIST_DIR}/damaged_content_test.cpp)
target_link_libraries(damaged_content_tests PRIVATE pelvaro_game GTest::gtest GTest::gtest_main)
target_compile_definitions(damaged_content_tests PRIVATE
  PELVARO_ROOT="${PELVARO_ASSET_TEST_ROOT}"
  PELVARO_ASSET_DIR="${PELVARO_ASSET_DIR}")
add_dependencies(damaged_content_tests pelvaro_assets)
pelvaro_test_suites(damaged_content_tests
  PROPERTIES LABELS damage TIMEOUT 900 ENVIRONMENT SDL_AUDIODRIVER=dummy)

# Each language's translations as gettext's own checker reads them, and its screens laid out
# with its pictures: no picture may overlap a neighbour or leave the frame where the English
# ones do not.
find_program(PELVARO_MSGFMT msgfmt REQUIRED)
get_property(pelvaro_languages GLOBAL PROPERTY PELVARO_LANGUAGES)
set(layout_english ${CMAKE_CURRENT_BINARY_DIR}/layout/en.findings)
add_test(NAME assets.layout.en COMMAND ${CMAKE_COMMAND}
  -DPREVIEW=$<TARGET_FILE:pelvaro_ui_preview> -DASSETS=${PELVARO_ASSET_DIR}
  -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layout -DLANG=en -DENGLISH=${layout_english}
  -P ${CMAKE_CURRENT_LIST_DIR}/check_layout.cmake)
set_tests_properties(assets.layout.en PROPERTIES LABELS assets FIXTURES_SETUP layout_english)
foreach(lang ${pelvaro_languages})
  add_test(NAME assets.po.${lang} COMMAND ${PELVARO_MSGFMT} --check --output-file=/dev/null
    ${PELVARO_ASSET_TEST_ROOT}/assets/po/${lang}.po)
  add_test(NAME assets.layout.${lang} COMMAND ${CMAKE_COMMAND}
    -DPREVIEW=$<TARGET_FILE:pelvaro_ui_preview> -DASSETS=${PELVARO_ASSET_DIR}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/layout -DLANG=${lang} -DENGLISH=${layout_english}
    -P ${CMAKE_CURRENT_LIST_DIR}/check_layout.cmake)
  set_tests_properties(assets.po.${lang} assets.layout.${lang} PROPERTIES LABELS assets)
  set_tests_properties(assets.layout.${lang} PROPERTIES FIXTURES_REQUIRED layout_english)
endforeach()
