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
set_tests_properties(dist.desktop_entry dist.metainfo dist.docs PROPERTIES LABELS dist)

# The package, built from a clean copy of the sources, installed into an empty root and run.
add_test(NAME dist.package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${PROJECT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/package_test ${PROJECT_VERSION})
set_tests_properties(dist.package PROPERTIES LABELS "dist;package" TIMEOUT 900)
