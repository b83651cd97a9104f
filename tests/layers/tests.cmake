# The layers keep to their arrows: the source tree passes the check, and a
# fixture tree with crossing includes fails it, naming both files of each.
set(PELVARO_LAYER_CHECK ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
add_test(NAME layers.source_tree
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PELVARO_LAYER_CHECK})
add_test(NAME layers.crossing_includes_fail
  COMMAND ${CMAKE_COMMAND} -DCHECK=${PELVARO_LAYER_CHECK}
    -P ${CMAKE_CURRENT_LIST_DIR}/expect_faults.cmake)
set_tests_properties(layers.source_tree layers.crossing_includes_fail PROPERTIES LABELS layers)
