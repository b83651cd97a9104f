# cmake/debian_changelog.cmake on small changelogs: what it writes, and what it refuses.
#   cmake -DSCRIPT=cmake/debian_changelog.cmake -DWORK=<folder> -P changelog_cases.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(failures "")

# name | the Markdown | the project's version | what the output holds, or !error text
# ({SEMI} stands for a semicolon, which CMake's lists would split at)
set(cases
  "two releases|# Changelog\n\n## 1.1.0 (2024-02-29)\n\n- A line{SEMI} with [brackets] and a\n  second line.\n\n## 1.0.0 (2000-01-01)\n- First.\n|1.1.0|pelvaro (1.1.0) unstable{SEMI} urgency=medium\n\n  * A line{SEMI} with [brackets] and a second line.\n\n -- M <m@example.org>  Thu, 29 Feb 2024 00:00:00 +0000\n\npelvaro (1.0.0) unstable{SEMI} urgency=medium\n\n  * First.\n\n -- M <m@example.org>  Sat, 01 Jan 2000 00:00:00 +0000\n"
  "a long item wrapped at 80 columns|## 2.0.0 (2026-12-23)\n- aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr\n|2.0.0|  * aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo\n    pppp qqqq rrrr\n\n -- M <m@example.org>  Wed, 23 Dec 2026"
  "the newest release is not the project's|## 0.9.0 (2026-01-01)\n- x\n|1.0.0|!the newest release is 0.9.0, not the project's 1.0.0"
  "a date that is no day|## 1.0.0 (2026-13-01)\n- x\n|1.0.0|!is no day of the calendar"
  "a date in another form|## 1.0.0 (1 Jan 2026)\n- x\n|1.0.0|!is not YYYY-MM-DD"
  "no release at all|# Changelog\n\nNothing yet.\n|1.0.0|!no release heading")

set(i 0)
foreach(row IN LISTS cases)
  math(EXPR i "${i} + 1")
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 markdown)
  list(GET fields 2 version)
  list(GET fields 3 expected)
  foreach(v markdown expected)
    string(REPLACE "\\n" "\n" ${v} "${${v}}")
    string(REPLACE "{SEMI}" ";" ${v} "${${v}}")
  endforeach()
  file(WRITE "${WORK}/${i}.md" "${markdown}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DIN=${WORK}/${i}.md -DOUT=${WORK}/${i}.changelog -DPACKAGE=pelvaro
      -DVERSION=${version} "-DMAINTAINER=M <m@example.org>" -P ${SCRIPT}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expected MATCHES "^!(.*)")
    set(error "${CMAKE_MATCH_1}")
    # CMake wraps its messages to the width of their path.
    string(REGEX REPLACE "[ \n]+" " " err "${err}")
    string(FIND "${err}" "${error}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failures "${name}: expected the error '${error}', got rc ${rc}: ${err}")
    endif()
  elseif(NOT rc EQUAL 0)
    list(APPEND failures "${name}: failed: ${err}")
  else()
    file(READ "${WORK}/${i}.changelog" out)
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${name}: expected\n${expected}\nin\n${out}")
    endif()
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "changelog: ${i} cases")
