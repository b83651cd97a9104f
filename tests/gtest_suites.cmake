# pelvaro_test_suites(TARGET [PREFIX p] [PROPERTIES k v...]): one CTest test for each
# test suite of a GoogleTest program, named PREFIX (by default TARGET.) and the suite's
# name and run as `TARGET --gtest_filter=SUITE.*`, found
# after each link as gtest_discover_tests finds single tests. A suite's cases share
# one process: started once for each of them, a program built with the sanitizers
# cost more than most of its cases. `TARGET --gtest_filter=...` runs one case alone.
#
# Run as a script (cmake -P) after the link, it writes the CTest file.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${EXE} --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${errors}")
  endif()
  include(${PROPERTIES_FILE})  # sets `properties`
  set(props "")
  foreach(p ${properties})
    string(APPEND props " [==[${p}]==]")
  endforeach()
  # Suite lines start in the first column and end with a dot (a comment may follow).
  string(REGEX MATCHALL "(^|\n)[^ \n#][^ \n]*\\." suites "${listing}")
  set(text "")
  foreach(suite ${suites})
    string(STRIP "${suite}" suite)
    string(REGEX REPLACE "\\.$" "" suite "${suite}")
    set(name "${PREFIX}${suite}")
    string(APPEND text "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    if(props)
      string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES${props})\n")
    endif()
  endforeach()
  file(WRITE ${OUT} "${text}")
  return()
endif()

function(pelvaro_test_suites target)
  cmake_parse_arguments(S "" "PREFIX" "PROPERTIES" ${ARGN})
  if(NOT S_PREFIX)
    set(S_PREFIX ${target}.)
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(properties "")
  foreach(p ${S_PROPERTIES})
    string(APPEND properties " [==[${p}]==]")
  endforeach()
  file(WRITE ${base}_suite_properties.cmake "set(properties${properties})\n")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DPREFIX=${S_PREFIX}
      -DPROPERTIES_FILE=${base}_suite_properties.cmake -DOUT=${base}_suites.cmake
      -P ${PROJECT_SOURCE_DIR}/tests/gtest_suites.cmake
    BYPRODUCTS ${base}_suites.cmake
    VERBATIM)
  # Before the first build there is nothing to list: one test that says so.
  file(WRITE ${base}_suites_include.cmake
    "if(EXISTS [==[${base}_suites.cmake]==])\n"
    "  include([==[${base}_suites.cmake]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()
