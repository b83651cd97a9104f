# The content of another build folder of the same sources (PELVARO_CONTENT_FROM): its
# assets/ and icons/ are used as they are, and the pelvaro_assets target brings them up
# to date through that folder's own build. No content tool is built here.
get_filename_component(PELVARO_CONTENT_BUILD "${PELVARO_CONTENT_FROM}" ABSOLUTE)
if(PELVARO_CONTENT_BUILD STREQUAL CMAKE_BINARY_DIR)
  message(FATAL_ERROR "PELVARO_CONTENT_FROM names this build folder itself")
endif()
set(PELVARO_ASSET_DIR ${PELVARO_CONTENT_BUILD}/assets)
set(PELVARO_ICON_DIR ${PELVARO_CONTENT_BUILD}/icons)
message(STATUS "Content: taken from ${PELVARO_CONTENT_BUILD}")
add_custom_target(pelvaro_assets ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${PELVARO_CONTENT_BUILD}
    -P ${CMAKE_CURRENT_LIST_DIR}/update_content.cmake
  COMMENT "Bringing the content of ${PELVARO_CONTENT_BUILD} up to date"
  VERBATIM)
