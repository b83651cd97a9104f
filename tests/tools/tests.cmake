# The content tools' own tests: the drawing library and the actor pictures.
add_executable(art_tests ${CMAKE_CURRENT_LIST_DIR}/art_test.cpp)
target_link_libraries(art_tests PRIVATE pelvaro_art GTest::gtest GTest::gtest_main)
pelvaro_test_suites(art_tests PROPERTIES LABELS unit)

add_executable(actors_tests ${CMAKE_CURRENT_LIST_DIR}/actors_test.cpp)
target_link_libraries(actors_tests PRIVATE pelvaro_actors_draw GTest::gtest GTest::gtest_main)
target_compile_definitions(actors_tests PRIVATE
  PELVARO_ACTORS_SRC="${PROJECT_SOURCE_DIR}/assets/actors"
  PELVARO_ICON_TABLE="${PROJECT_SOURCE_DIR}/dist/icons.txt")
pelvaro_test_suites(actors_tests PROPERTIES LABELS unit)

# The words of the pictures: the translators' files, the text table, the fit of long words
# and the generator's pictures per language.
add_executable(text_tests ${CMAKE_CURRENT_LIST_DIR}/po_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ui_text_test.cpp)
target_link_libraries(text_tests PRIVATE pelvaro_ui_draw GTest::gtest GTest::gtest_main)
target_compile_definitions(text_tests PRIVATE
  PELVARO_UI_SRC="${PROJECT_SOURCE_DIR}/assets/ui"
  PELVARO_UI_GEN="$<TARGET_FILE:pelvaro_ui_gen>")
add_dependencies(text_tests pelvaro_ui_gen)
pelvaro_test_suites(text_tests PROPERTIES LABELS unit)

# The screens laid out from the built pictures with the game's placement rules: nothing
# leaves the frame, no HUD piece meets a panel, a box or a boss's bar, no neighbours meet.
add_test(NAME tools.ui_layout
  COMMAND pelvaro_ui_preview ${PELVARO_ASSET_DIR} ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(tools.ui_layout PROPERTIES LABELS assets)
